#pragma once
// A page's request to open an address in the system browser.
#include <string>
#include <string_view>

#include "command.hpp"
#include "result.hpp"

namespace vellumo {

// The URL to open for the request `{ url, with }` from the window `label`,
// or the error text the page receives. Only the main window may open
// addresses, only with the system's default program, and only those on the
// allow-list.
Result<std::string> url_to_open(std::string_view label, const Json& args);

}  // namespace vellumo
