#pragma once
// The bridge names the headers the page attached to a call in its own
// header, x-vellumo-headers; WebKit adds others (Origin, Accept, ...) that
// are not part of the call.
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

// The names in a comma-separated list, in order, without empty names and
// without the bridge's own x-vellumo-* headers, which a page cannot pass on.
std::vector<std::string> page_header_names(std::string_view list);

}  // namespace vellumo
