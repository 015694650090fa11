// Vellumo: the splash window, the editor in the main window, and the host
// commands behind them. Reads no arguments, environment or files of its own.
#include <cstdio>

#include <gtk/gtk.h>

#include "gtk_app.hpp"
#include "ui_thread.hpp"

int main() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("Vellumo cannot start: no display is available.\n", stderr);
    return 1;
  }
  vellumo::shell::mark_ui_thread();
  vellumo::shell::ShellApp app({});
  if (auto error = app.start()) {
    std::fprintf(stderr, "Vellumo cannot start: %s.\n", error->c_str());
    return 1;
  }
  return app.run();
}
