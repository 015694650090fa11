/*
 * Keeps one process-wide sink in a function-local static; emit_event does nothing until
 * set_event_sink installs a non-empty one.
 */
#include "events.hpp"

#include <utility>

namespace vellumo::shell {
namespace {
EventSink& sink() {
  static EventSink instance;
  return instance;
}
}  // namespace

void set_event_sink(EventSink s) { sink() = std::move(s); }

void emit_event(std::string_view type, const nlohmann::json& detail) {
  if (sink()) sink()(type, detail);
}

}  // namespace vellumo::shell
