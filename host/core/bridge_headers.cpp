/*
 * Splits the page's comma-separated header list into names. Spaces and tabs around each name are
 * trimmed, and empty entries are dropped, as is any name that begins, ignoring ASCII case, with
 * the bridge's own prefix.
 */
#include "bridge_headers.hpp"

#include "protocol.hpp"

namespace vellumo {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Only the name's letters are lowered, so a name matches only when the prefix constant itself is
// lowercase; characters after the prefix are not looked at.
bool bridge_own(std::string_view name) {
  constexpr std::string_view prefix = protocol::bridge_header_prefix;
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> page_header_names(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = trimmed(list.substr(0, comma));
    // With no comma left, the rest is the last name and the list becomes empty; "a,,b" yields a
    // and b.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (!name.empty() && !bridge_own(name)) names.emplace_back(name);
  }
  return names;
}

}  // namespace vellumo
