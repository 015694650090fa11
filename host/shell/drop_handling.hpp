#pragma once
// Files and folders dropped on a window. In the main window they reach the
// page as one `vellumo:drop` event carrying real File objects in drop order;
// a window whose table row says the shell takes drops ignores them.
namespace vellumo::shell {

class ShellApp;
struct ShellWindow;

void attach_drop_handling(ShellWindow& window, ShellApp& app);

}  // namespace vellumo::shell
