#pragma once
// Files and folders dropped on a window. In the main window they reach the
// page as one `vellumo:drop` event per drop, carrying real File objects in
// drop order, each drop exactly once; a window whose table row says the
// shell takes drops ignores them. Files the program is asked to open come
// the same way, one event per file or folder, marked as opened.
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "gtk_window.hpp"

namespace vellumo::shell {

void attach_drop_handling(ShellWindow& window);

// Hands local files and folders to the page to be opened (named on the
// command line): each one in an event of its own, in the given order, after
// any drop already waiting. The page must be ready for them.
void deliver_opened_paths(WebKitWebView* view, const std::vector<std::string>& paths);

// The paths for the hidden file input the bridge is opening for a drop right
// now, or nothing when the chooser is not one of a drop's. Taken once.
std::optional<std::vector<std::string>> take_drop_answer(WebKitWebView* view);

}  // namespace vellumo::shell
