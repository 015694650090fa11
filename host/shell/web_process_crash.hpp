#pragma once
// A web view's process that ends unexpectedly.
#include "gtk_window.hpp"

namespace vellumo::shell {

// The splash's page is only decoration: its window closes and start-up goes
// on. The editor's page before it was ever shown holds nothing and the
// program cannot start: it ends with a message on stderr. The editor's page
// after it was shown took the user's unsaved pages with it: the window shows
// a page saying so, from which the editor starts again.
void attach_crash_handling(ShellWindow& window);

}  // namespace vellumo::shell
