#pragma once
// Answers the page's file choosers. A page that called expectFolderChoice()
// gets a native folder chooser (WebKitGTK's own dialog cannot pick a folder
// for a webkitdirectory input); the hidden inputs through which dropped files
// reach the page are answered with the dropped paths; every other chooser
// gets the usual open dialog.
#include <functional>

#include <webkit2/webkit2.h>

#include "gtk_window.hpp"

namespace vellumo::shell {

// Offered every chooser before the user sees one (the test build answers
// them); true when it answered the request. `folder`: the page asked for a
// folder.
using ChooserHook = std::function<bool(WebKitFileChooserRequest*, const std::string& label, bool folder)>;

void attach_file_choosers(ShellWindow& window, ChooserHook hook);

}  // namespace vellumo::shell
