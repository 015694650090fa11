#pragma once
// Answers the page's file choosers. A page that called expectFolderChoice()
// gets a native folder chooser (WebKitGTK's own dialog cannot pick a folder
// for a webkitdirectory input); the hidden inputs through which dropped files
// reach the page are answered with the dropped paths; every other chooser
// gets the usual open dialog.
namespace vellumo::shell {

class ShellApp;
struct ShellWindow;

void attach_file_choosers(ShellWindow& window, ShellApp& app);

}  // namespace vellumo::shell
