#include "scheme_response.hpp"

#include "config.hpp"

namespace vellumo {

SchemeResponse json_response(int status, const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return {status, "application/json",
          {{"Access-Control-Allow-Origin", std::string(config::app_origin)}},
          Bytes(text.begin(), text.end())};
}

}  // namespace vellumo
