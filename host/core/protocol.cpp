/*
 * Builds script text for the shell to run in a page, joining the protocol's names with the
 * caller's function name and argument text as given.
 */
#include "protocol.hpp"

namespace vellumo::protocol {

std::string shell_call(std::string_view function, std::string_view arguments) {
  return "return await window." + std::string(page_shell) + "." + std::string(function) + "(" +
         std::string(arguments) + ");";
}

std::string close_question() {
  const std::string call = "window." + std::string(page_request_close);
  return "return typeof " + call + " === 'function' ? " + call + "() : true;";
}

}  // namespace vellumo::protocol
