#pragma once
// Answers the page's file choosers where WebKit's own dialog cannot: a folder
// the page asked for with expectFolderChoice(), and the hidden inputs through
// which dropped files reach the page. Other choosers keep WebKit's dialog.
namespace vellumo::shell {

class ShellApp;
struct ShellWindow;

void attach_file_choosers(ShellWindow& window, ShellApp& app);

}  // namespace vellumo::shell
