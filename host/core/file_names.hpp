#pragma once
// The suggested file name of a saved book: reading it from its header and
// cleaning it into the name the save dialog proposes.
#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"

namespace vellumo {

// The header's value percent-decoded as UTF-8 text, or nothing when it is
// absent, holds a byte other than tab or visible ASCII, or does not decode to
// valid UTF-8. "+" stays "+"; a "%" without two hex digits stays as it is.
std::optional<std::string> decoded_header(const Headers& headers, std::string_view name);

// The name to propose: the last path component, letters, digits, space, "-",
// "_" and "." kept, trimmed, ".html" suffixes and outer full stops removed,
// "flipbook" when nothing is left, then ".html". Never empty.
std::string default_file_name(std::optional<std::string_view> text);

}  // namespace vellumo
