#pragma once
// The host bridge's page script (bridge.js), built into the program.
#include <string_view>

namespace vellumo::shell {

extern const std::string_view bridge_script;

}  // namespace vellumo::shell
