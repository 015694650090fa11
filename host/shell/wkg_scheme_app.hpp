#pragma once
// The app scheme: the program's own web files at app://localhost/.
#include <webkit2/webkit2.h>

namespace vellumo::shell {

// Registers the scheme on `context`. UI thread.
void register_app_scheme(WebKitWebContext* context);

}  // namespace vellumo::shell
