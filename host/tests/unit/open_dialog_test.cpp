/*
 * Tests two helpers of the open dialog: open_filters, which turns the MIME types a page input
 * accepts into named file filters, and open_start_folder, which chooses the folder the dialog
 * opens in from the last folder used and an ordered list of fallbacks.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "open_dialog.hpp"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_of(const std::vector<OpenFilter>& filters) {
  std::vector<std::string> names;
  for (const OpenFilter& filter : filters) names.push_back(filter.name);
  return names;
}

TEST(OpenFilters, FollowTheKindsThePageInputAccepts) {
  struct FilterCase {
    const char* what;
    std::vector<std::string> accepted;
    std::vector<std::string> names;
  };
  // A joined "All supported files" filter leads only when two or more known kinds are kept. A
  // wildcard expands to every known kind under it, and rows follow the known-kinds table, not the
  // input's order. An empty accept list and one with only unknown kinds both give no filters.
  const FilterCase cases[] = {
      {"the editor's files input",
       {"image/png", "image/jpeg", "application/pdf"},
       {"All supported files", "PNG images", "JPEG images", "PDF documents"}},
      {"the editor's PDF input: one kind, no joined filter", {"application/pdf"}, {"PDF documents"}},
      {"a wildcard takes every kind under it", {"image/*"}, {"All supported files", "PNG images", "JPEG images"}},
      {"the table's order, not the input's", {"application/pdf", "image/png"},
       {"All supported files", "PNG images", "PDF documents"}},
      {"an input that accepts anything shows every file", {}, {}},
      {"kinds Vellumo does not open are left out", {"text/plain", "image/gif"}, {}},
  };
  for (const FilterCase& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(names_of(open_filters(row.accepted)), row.names);
  }
}

TEST(OpenFilters, MatchByTypeAndByExtensionInEitherCase) {
  const auto filters = open_filters({"image/png", "image/jpeg", "application/pdf"});
  ASSERT_EQ(filters.size(), 4u);
  const OpenFilter& all = filters[0];
  EXPECT_EQ(all.mime_types, (std::vector<std::string>{"image/png", "image/jpeg", "application/pdf"}));
  // Each pattern brackets both cases of every letter, so book.PNG and book.png both match; JPEG
  // has three extensions, jpg, jpeg and jpe.
  EXPECT_EQ(all.patterns, (std::vector<std::string>{"*.[pP][nN][gG]", "*.[jJ][pP][gG]", "*.[jJ][pP][eE][gG]",
                                                    "*.[jJ][pP][eE]", "*.[pP][dD][fF]"}));
  // Index 2 is JPEG, because the joined filter takes index 0 and PNG index 1.
  EXPECT_EQ(filters[2].mime_types, std::vector<std::string>{"image/jpeg"});
  EXPECT_EQ(filters[2].patterns.size(), 3u);
}

TEST(OpenStartFolder, TheLastFolderUsedWhileItExistsThenTheFirstFallbackThatExists) {
  test::ScratchFolder scratch("open-start");
  const fs::path last = scratch.path() / "last";
  const fs::path pictures = scratch.path() / "Pictures";
  const fs::path documents = scratch.path() / "Documents";
  const fs::path home = scratch.path();
  fs::create_directories(documents);

  // Only documents exists yet, so it wins over pictures even though pictures is listed first.
  EXPECT_EQ(open_start_folder(std::nullopt, {pictures, documents, home}), documents);
  fs::create_directories(pictures);
  EXPECT_EQ(open_start_folder(std::nullopt, {pictures, documents, home}), pictures);
  fs::create_directories(last);
  EXPECT_EQ(open_start_folder(last, {pictures, documents, home}), last);
  fs::remove(last);
  // last no longer exists, so it is passed over and the first existing fallback, pictures, is
  // used.
  EXPECT_EQ(open_start_folder(last, {pictures, documents, home}), pictures);
  // An unset special folder is an empty path, never the current one.
  EXPECT_EQ(open_start_folder(std::nullopt, {fs::path(), home}), home);
  // No last folder and no fallbacks give an empty path.
  EXPECT_EQ(open_start_folder(std::nullopt, {}), fs::path());
}

}  // namespace
}  // namespace vellumo
