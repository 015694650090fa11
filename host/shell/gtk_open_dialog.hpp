#pragma once
// The native open dialog behind the page's file inputs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace vellumo::shell {

// Shows a folder chooser when the page asked for a folder, else a file
// chooser with a filter per kind of file the input accepts, and answers the
// request when the user closes it. Every dialog starts in the folder the
// user last chose from in this run, else Pictures, Documents or home.
// UI thread.
// Answers a page's file chooser with local files or folders.
void select_paths(WebKitFileChooserRequest* request, const std::vector<std::string>& paths);

class OpenDialogs {
 public:
  void show(GtkWindow* parent, WebKitFileChooserRequest* request, bool folder);

 private:
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer data);

  std::optional<std::filesystem::path> last_folder_;
};

}  // namespace vellumo::shell
