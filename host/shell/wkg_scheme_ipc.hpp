#pragma once
// The ipc scheme: the transport of the host bridge. Each call is a POST to
// ipc://localhost/<command>; the shell's own facilities live under
// ipc://localhost/.shell/ (a path the bridge's percent-encoded command names
// can never form).
#include <functional>

#include <webkit2/webkit2.h>

#include "command.hpp"
#include "url_opener.hpp"
#include "window_registry.hpp"

namespace vellumo::shell {

// Commands the test build adds; offered every call before the host's own.
// True when it took the call. UI thread.
using ExtraCommands = std::function<bool(const CommandRequest&, ShellWindow&)>;

// What the bridge reaches: the windows (whose page is calling), the host's
// commands, and the URL opener.
struct BridgeParts {
  WindowRegistry& windows;
  CommandContext& commands;
  UrlOpener& opener;
  ExtraCommands extra_commands;
};

// Registers the scheme on `context`; `parts` must outlive it. UI thread.
void register_ipc_scheme(WebKitWebContext* context, BridgeParts& parts);

}  // namespace vellumo::shell
