#pragma once
// The save_flipbook command: the save dialog and the write to disk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command.hpp"
#include "save_session.hpp"

namespace vellumo {

struct SaveDialogRequest {
  std::string title;                    // "Save flipbook"
  std::string proposed_name;            // default_file_name(...)
  std::string filter_name;              // "Web page"
  std::vector<std::string> extensions;  // {"html"}, without dots
  std::filesystem::path start_folder;   // the last save's folder, else Documents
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

// Takes the raw body (rejecting "expected a raw body" at once otherwise),
// works out the proposed name, then asks and writes on a worker of GLib's
// thread pool and answers from there: null when cancelled, the path as text,
// or "{path}: {system message} (os error {n})". Returns at once. The save
// counts in `session` until it has answered.
void save_flipbook(CommandRequest& request, SaveDialog& dialog, SaveSession& session);

}  // namespace vellumo
