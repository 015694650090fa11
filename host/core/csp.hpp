#pragma once
// The Content-Security-Policy header the host sends with its HTML pages.
#include <string>

#include "served_files.hpp"

namespace vellumo {

// The directive table with one 'sha256-...' source per script of `table`
// added to script-src, in path order. Format: "name src src; name src".
std::string content_security_policy(ServedTable table);

}  // namespace vellumo
