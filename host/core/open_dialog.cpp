/*
 * Builds the open dialog's filters by matching the input's accepted MIME types against a fixed
 * table of kinds, and picks the folder it starts in. open_filters() makes one filter per accepted
 * kind, in table order, and puts a combined filter first when two or more kinds match.
 */
#include "open_dialog.hpp"

#include <algorithm>
#include <cctype>

namespace vellumo {
namespace fs = std::filesystem;

namespace {

const OpenableKind kinds[] = {
    {"PNG images", {"image/png"}, {"png"}},
    {"JPEG images", {"image/jpeg"}, {"jpg", "jpeg", "jpe"}},
    {"PDF documents", {"application/pdf"}, {"pdf"}},
};

bool accepts(const std::string& accepted, std::string_view mime_type) {
  if (accepted.size() > 2 && accepted.ends_with("/*")) {
    return mime_type.starts_with(std::string_view(accepted).substr(0, accepted.size() - 1));
  }
  return accepted == mime_type;
}

bool accepts_kind(const std::vector<std::string>& accepted, const OpenableKind& kind) {
  return std::ranges::any_of(kind.mime_types, [&](std::string_view mime_type) {
    return std::ranges::any_of(accepted, [&](const std::string& entry) { return accepts(entry, mime_type); });
  });
}

// "*.[pP][nN][gG]": GTK's own dialog matches patterns by letter case, and
// cameras write PHOTO.JPG.
std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const auto letter = static_cast<unsigned char>(c);
    if (std::isalpha(letter)) {
      // For "jpg" this gives "*.[jJ][pP][gG]"; digits and other non-letters are copied as they
      // are.
      pattern += '[';
      pattern += static_cast<char>(std::tolower(letter));
      pattern += static_cast<char>(std::toupper(letter));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void add_kind(OpenFilter& filter, const OpenableKind& kind) {
  for (std::string_view mime_type : kind.mime_types) filter.mime_types.emplace_back(mime_type);
  for (std::string_view extension : kind.extensions) filter.patterns.push_back(any_case_pattern(extension));
}

}  // namespace

std::span<const OpenableKind> openable_kinds() { return kinds; }

std::vector<OpenFilter> open_filters(const std::vector<std::string>& accepted) {
  std::vector<OpenFilter> filters;
  for (const OpenableKind& kind : kinds) {
    if (!accepts_kind(accepted, kind)) continue;
    OpenFilter filter{std::string(kind.name), {}, {}};
    add_kind(filter, kind);
    filters.push_back(std::move(filter));
  }
  // A single matching kind gets no combined filter. The second pass repeats the match to gather
  // the patterns of every accepted kind.
  if (filters.size() > 1) {
    OpenFilter all{std::string(all_supported_filter_name), {}, {}};
    for (const OpenableKind& kind : kinds) {
      if (accepts_kind(accepted, kind)) add_kind(all, kind);
    }
    filters.insert(filters.begin(), std::move(all));
  }
  return filters;
}

fs::path open_start_folder(const std::optional<fs::path>& last_used, const std::vector<fs::path>& fallbacks) {
  std::error_code error;
  // The error code absorbs failures, so a folder that is missing or cannot be read counts as no
  // directory. An empty path comes back when no folder qualifies.
  if (last_used && fs::is_directory(*last_used, error)) return *last_used;
  for (const fs::path& folder : fallbacks) {
    if (!folder.empty() && fs::is_directory(folder, error)) return folder;
  }
  return {};
}

}  // namespace vellumo
