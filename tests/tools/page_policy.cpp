// Prints the content security policy the host sends with its pages, built
// from the served files of this build, so the browser tests can serve the
// editor under the very same policy.
#include <iostream>

#include "csp.hpp"
#include "served_table.hpp"

int main() {
  std::cout << vellumo::content_security_policy(vellumo::served_files()) << '\n';
  return 0;
}
