#include <gtest/gtest.h>

#include "file_names.hpp"

namespace vellumo {
namespace {

// The header as the page sends it (nothing: no header at all), what
// decoded_header gives, and the name the save dialog then proposes.
struct NameCase {
  std::optional<std::string> header;
  std::optional<std::string> decoded;
  std::string proposed;
};

TEST(FileNames, FromHeaderToProposedName) {
  const NameCase cases[] = {
      {std::nullopt, std::nullopt, "flipbook.html"},
      {"", "", "flipbook.html"},
      {"my-book.html", "my-book.html", "my-book.html"},
      {"C%3A%5CUsers%5Cx%5CReport%202024.html", "C:\\Users\\x\\Report 2024.html", "Report 2024.html"},
      {"a%2Fb", "a/b", "b.html"},
      {"a.html.html", "a.html.html", "a.html"},
      {"book.HTML", "book.HTML", "book.HTML.html"},
      {"x.htm", "x.htm", "x.htm.html"},
      {"..hidden..html", "..hidden..html", "hidden.html"},
      {"x%20.html", "x .html", "x .html"},
      {"%20%20spaced%20%20", "  spaced  ", "spaced.html"},
      {"a%3Ab%3Fc", "a:b?c", "abc.html"},
      {"a:b?c", "a:b?c", "abc.html"},
      {"a+b", "a+b", "ab.html"},
      {"%E6%9B%B8%E7%B1%8D", "\u66f8\u7c4d", "\u66f8\u7c4d.html"},
      {"%ff", std::nullopt, "flipbook.html"},
      {"%FF", std::nullopt, "flipbook.html"},
      {"%C3%28", std::nullopt, "flipbook.html"},            // broken sequence
      {"%ED%A0%80", std::nullopt, "flipbook.html"},         // encoded surrogate
      {"%C0%AF", std::nullopt, "flipbook.html"},            // overlong "/"
      {"%ZZ", "%ZZ", "ZZ.html"},
      {"100%", "100%", "100.html"},
      {"%4", "%4", "4.html"},
      {"%2541", "%41", "41.html"},                         // decoded once only
      {"a%00b", std::string("a\0b", 3), "ab.html"},
      {"a\tb", "a\tb", "ab.html"},
      {"caf\xc3\xa9", std::nullopt, "flipbook.html"},       // raw non-ASCII byte
      {"a\x7f", std::nullopt, "flipbook.html"},
      {"line\nbreak", std::nullopt, "flipbook.html"},
      {"dir/", "dir/", "flipbook.html"},
      {"dir%5C", "dir\\", "flipbook.html"},
      {"???", "???", "flipbook.html"},
      {"...", "...", "flipbook.html"},
      {".html", ".html", "flipbook.html"},
      {"%E2%85%AB%C2%B2%D9%A3", "\u216b\u00b2\u0663", "\u216b\u00b2\u0663.html"},  // Nl, No, Nd
      {"%F0%9F%93%98book", "\U0001f4d8book", "book.html"},                     // emoji dropped
      {"e%CC%81t%C3%A9", "e\u0301t\u00e9", "et\u00e9.html"},                   // lone combining mark dropped
      {"Stra%C3%9Fe_1-2", "Stra\u00dfe_1-2", "Stra\u00dfe_1-2.html"},
      {"CON", "CON", "CON.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.value_or("(no header)"));
    Headers headers;
    if (c.header) headers.add("X-File-Name", *c.header);
    const auto decoded = decoded_header(headers, "x-file-name");
    EXPECT_EQ(decoded, c.decoded);
    EXPECT_EQ(default_file_name(decoded), c.proposed);
  }
}

TEST(FileNames, DefaultNameOfNothingOrInvalidText) {
  EXPECT_EQ(default_file_name(std::nullopt), "flipbook.html");
  // Bytes that are not UTF-8 are dropped rather than passed on.
  EXPECT_EQ(default_file_name(std::string_view("a\xff" "b")), "ab.html");
}

}  // namespace
}  // namespace vellumo
