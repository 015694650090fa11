/*
 * Prepares file names from page calls. decoded_header reads a header that must be printable ASCII,
 * applies its %XX escapes, and accepts the result only when it is valid UTF-8. default_file_name
 * turns such text into a save name: it keeps the last path component's letters, digits, spaces,
 * '-', '_' and '.', trims spaces, removes trailing .html suffixes and surrounding dots, and always
 * ends the name in .html, falling back to flipbook.html.
 */
#include "file_names.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vellumo {

namespace {

// Value of one hex digit in either case, or -1, so that the caller keeps the '%' as written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ICU's U8_NEXT refuses overlong forms, surrogates and code points past
// U+10FFFF, as UTF-8 requires; NUL is valid.
bool valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// A letter or digit in the Unicode sense.
bool letter_or_digit(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool kept(UChar32 c) {
  return c == ' ' || c == '-' || c == '_' || c == '.' || letter_or_digit(c);
}

}  // namespace

std::optional<std::string> decoded_header(const Headers& headers, std::string_view name) {
  const auto value = headers.get(name);
  if (!value) return std::nullopt;
  for (const unsigned char byte : *value) {
    // Any control byte other than tab, or any non-ASCII byte, rejects the whole header instead of
    // being passed on.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return std::nullopt;
  }
  std::string decoded;
  decoded.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    const char c = (*value)[i];
    // Both hex digits must exist: "%41" becomes "A", while "%zz" and a trailing "%4" are copied as
    // written.
    if (c == '%' && i + 2 < value->size()) {
      const int high = hex_value((*value)[i + 1]);
      const int low = hex_value((*value)[i + 2]);
      if (high >= 0 && low >= 0) {
        // A decoded byte may be anything, NUL or half of a UTF-8 sequence included, so the UTF-8
        // check runs only after every escape has been applied.
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(c);
  }
  if (!valid_utf8(decoded)) return std::nullopt;
  return decoded;
}

std::string default_file_name(std::optional<std::string_view> text) {
  std::string_view name = text.value_or(std::string_view{});
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name = name.substr(slash + 1);
  }

  std::string cleaned;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const int32_t length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // Invalid sequences (c < 0) are dropped along with disallowed characters; kept characters are
    // copied as their original bytes.
    if (c >= 0 && kept(c)) cleaned.append(name.substr(start, i - start));
  }

  std::string_view result = cleaned;
  auto trim = [&](char c) {
    while (!result.empty() && result.front() == c) result.remove_prefix(1);
    while (!result.empty() && result.back() == c) result.remove_suffix(1);
  };
  trim(' ');
  constexpr std::string_view suffix = ".html";
  // Repeated, so "book.html.html" becomes "book"; the match is case-sensitive, so ".HTML" stays.
  while (result.size() >= suffix.size() && result.substr(result.size() - suffix.size()) == suffix) {
    result.remove_suffix(suffix.size());
  }
  trim('.');
  // A name left empty, such as ".html" or "...", becomes "flipbook.html"; "book" becomes
  // "book.html".
  return std::string(result.empty() ? "flipbook" : result) + std::string(suffix);
}

}  // namespace vellumo
