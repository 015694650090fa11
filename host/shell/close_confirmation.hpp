#pragma once
// Closing the main window asks the editor first: a page with unsaved pages
// shows its own confirmation and, if the user agrees, calls close_window.
#include "gtk_window.hpp"

namespace vellumo::shell {

void attach_close_confirmation(ShellWindow& window);

}  // namespace vellumo::shell
