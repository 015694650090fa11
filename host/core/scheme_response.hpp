#pragma once
// One answer to a request on any of the host's URL schemes (app, ipc,
// preview), as plain data; the shell hands it to WebKit.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command.hpp"

namespace vellumo {

struct SchemeResponse {
  int status = 200;
  std::string content_type;  // sent as Content-Type; none when empty
  std::vector<std::pair<std::string, std::string>> headers;  // the others
  // Never changed once answered, so a book is served from the one stored
  // buffer to every request instead of a copy each.
  std::shared_ptr<const Bytes> body = std::make_shared<const Bytes>();
};

// A bridge answer: the JSON value with the header that lets our own pages
// read it (errors included).
SchemeResponse json_response(int status, const Json& value);

}  // namespace vellumo
