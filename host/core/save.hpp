#pragma once
// The save_flipbook command: the save dialog and the write to disk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command.hpp"

namespace vellumo {

struct SaveDialogRequest {
  std::string title;                    // "Save flipbook"
  std::string proposed_name;            // default_file_name(...)
  std::string filter_name;              // "Web page"
  std::vector<std::string> extensions;  // {"html"}, without dots
};

// The native save dialog. ask() is called on a worker thread and blocks it
// until the user answers; the GTK implementation shows the dialog on the UI
// thread. Nothing means the user cancelled.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual std::optional<std::filesystem::path> ask(const SaveDialogRequest& request) = 0;
};

inline constexpr std::string_view save_dialog_title = "Save flipbook";
inline constexpr std::string_view save_filter_name = "Web page";
inline constexpr std::string_view file_name_header = "x-file-name";

// Copies the raw body (rejecting "expected a raw body" at once otherwise),
// works out the proposed name, then asks and writes on a worker of GLib's
// thread pool and answers from there: null when cancelled, the path as text,
// or "{path}: {system message} (os error {n})". Returns at once.
void save_flipbook(CommandRequest& request, HostServices& services);

// Writes `bytes` to `target` without ever damaging an existing file there:
// a temporary file in the same folder is written, flushed and renamed over
// it. A symlink at `target` is followed, so the file it points to is the one
// replaced and the link stays. Returns the error text above on failure.
std::optional<std::string> write_file_replacing(const std::filesystem::path& target,
                                                const Bytes& bytes);

// A path as text for the page: invalid UTF-8 shows as U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace vellumo
