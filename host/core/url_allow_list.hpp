#pragma once
// Which addresses pages may open in the system browser.
#include <string_view>

namespace vellumo {

// True for https URLs on the website or any of its subdomains, judged on the
// URL as a browser's URL parser reads it (scheme, userinfo, host, port).
bool url_allowed(std::string_view url);

}  // namespace vellumo
