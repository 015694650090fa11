#pragma once
// The ipc scheme: the transport of the host bridge. Each call is a POST to
// ipc://localhost/<command>; the shell's own facilities live under
// ipc://localhost/.shell/ (a path the bridge's percent-encoded command names
// can never form).
#include <webkit2/webkit2.h>

namespace vellumo::shell {

class ShellApp;

// Registers the scheme on `context`; `app` must outlive it. UI thread.
void register_ipc_scheme(WebKitWebContext* context, ShellApp& app);

}  // namespace vellumo::shell
