#pragma once
// What the open dialog behind the editor's file inputs offers: the kinds of
// file Vellumo opens, as filters, and the folder it starts in.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

// One kind of file the editor opens. Adding a kind is one row of
// openable_kinds(); the filters follow.
struct OpenableKind {
  std::string_view name;                         // "PNG images"
  std::vector<std::string_view> mime_types;      // what the page's input accepts
  std::vector<std::string_view> extensions;      // without dots, lower case
};

std::span<const OpenableKind> openable_kinds();

inline constexpr std::string_view all_supported_filter_name = "All supported files";

struct OpenFilter {
  std::string name;
  std::vector<std::string> mime_types;
  std::vector<std::string> patterns;  // file-name globs that ignore letter case
};

// The filters for an input that accepts `accepted` MIME types ("image/*"
// included): one per kind it accepts, after an "All supported files" that
// joins them when there are several. None when the input names no kind we
// know, so the dialog then shows every file.
std::vector<OpenFilter> open_filters(const std::vector<std::string>& accepted);

// Where an open dialog starts: the folder the user last chose from in this
// run while it exists, else the first folder of `fallbacks` that exists
// (Pictures, Documents, home). Nothing is kept between runs.
std::filesystem::path open_start_folder(const std::optional<std::filesystem::path>& last_used,
                                        const std::vector<std::filesystem::path>& fallbacks);

}  // namespace vellumo
