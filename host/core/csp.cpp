#include "csp.hpp"

#include "config.hpp"

namespace vellumo {

std::string content_security_policy(ServedTable table) {
  std::string policy;
  for (const auto& directive : config::csp_directives()) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto source : directive.sources) {
      policy += ' ';
      policy += source;
    }
    // The table is sorted by path, so the hashes come in path order.
    if (directive.name == "script-src") {
      for (const auto& file : table) {
        if (file.script_sha256.empty()) continue;
        policy += " 'sha256-";
        policy += file.script_sha256;
        policy += '\'';
      }
    }
  }
  return policy;
}

}  // namespace vellumo
