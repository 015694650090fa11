/*
 * Builds a bridge answer as compact JSON; dump replaces invalid UTF-8 instead of throwing, and the
 * text is copied into a shared buffer.
 */
#include "scheme_response.hpp"

#include "protocol.hpp"

namespace vellumo {

SchemeResponse json_response(int status, const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return {status, "application/json",
          {{"Access-Control-Allow-Origin", std::string(protocol::app_origin)}},
          std::make_shared<const Bytes>(text.begin(), text.end())};
}

}  // namespace vellumo
