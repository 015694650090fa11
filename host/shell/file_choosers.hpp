#pragma once
// Answers the page's file choosers. The hidden inputs through which dropped
// files reach the page are answered with the dropped paths; every other
// chooser gets the native open dialog, a folder chooser when the page called
// expectFolderChoice() (WebKitGTK's own dialog cannot pick a folder for a
// webkitdirectory input).
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "gtk_open_dialog.hpp"
#include "gtk_window.hpp"

namespace vellumo::shell {

// Offered every chooser before the user sees one (the test build answers
// them); true when it answered the request. `folder`: the page asked for a
// folder.
using ChooserHook = std::function<bool(WebKitFileChooserRequest*, const std::string& label, bool folder)>;

void attach_file_choosers(ShellWindow& window, OpenDialogs& dialogs, ChooserHook hook);

}  // namespace vellumo::shell
