#pragma once
// The application icon on every window, taken from the served page icons so
// the program carries one copy of the artwork.

namespace vellumo::shell {

// Sets the default icon of all windows created afterwards. A missing or
// unreadable icon leaves GTK's default in place.
void set_default_window_icons();

}  // namespace vellumo::shell
