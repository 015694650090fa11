/*
 * Keeps the window open only for a JSON false; any other answer, or none, closes it.
 */
#include "close_request.hpp"

namespace vellumo {

bool closes_on(const std::optional<Json>& answer) {
  return !(answer && answer->is_boolean() && !answer->get<bool>());
}

}  // namespace vellumo
