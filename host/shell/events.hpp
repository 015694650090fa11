#pragma once
// A trace of what the shell does (windows shown and closed, loads, calls
// taken or refused). The product sets no sink, so nothing is recorded; the
// test build prints the trace for the real-window tests.
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellumo::shell {

using EventSink = std::function<void(std::string_view type, const nlohmann::json& detail)>;

// Set once before the event loop starts. Events are emitted on the UI thread.
void set_event_sink(EventSink sink);
void emit_event(std::string_view type, const nlohmann::json& detail = nlohmann::json::object());

}  // namespace vellumo::shell
