/*
 * Turns a page call into one of four host commands. dispatch_command checks the name against the
 * protocol's command names, runs the matching handler with the shell parts in CommandContext, and
 * turns any thrown exception into a rejection through the call's responder. Headers gives
 * case-insensitive lookup over a call's headers, and raw_body and take_raw_body copy or move a
 * byte body out of the request.
 */
#include "command.hpp"

#include <exception>
#include <utility>

#include "config.hpp"
#include "preview_store.hpp"
#include "protocol.hpp"
#include "save.hpp"
#include "window_switch.hpp"

namespace vellumo {

namespace {

// Case is folded for ASCII only: bytes outside A-Z, including UTF-8 sequences, must match exactly.
bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Headers::Headers(std::initializer_list<std::pair<std::string, std::string>> entries)
    : entries_(entries) {}

void Headers::add(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

// Linear scan in insertion order, so when a name appears more than once the earliest value wins.
std::optional<std::string_view> Headers::get(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (same_ascii_case_insensitive(key, name)) return value;
  }
  return std::nullopt;
}

Result<Bytes> raw_body(const CommandRequest& request) {
  if (const auto* bytes = std::get_if<Bytes>(&request.body)) return Result<Bytes>::ok(*bytes);
  return Result<Bytes>::fail(std::string(expected_raw_body));
}

Result<Bytes> take_raw_body(CommandRequest& request) {
  // exchange leaves an empty Bytes in the variant, so the body still holds the Bytes alternative,
  // and a second take yields empty bytes instead of the error.
  if (auto* bytes = std::get_if<Bytes>(&request.body)) return Result<Bytes>::ok(std::exchange(*bytes, Bytes()));
  return Result<Bytes>::fail(std::string(expected_raw_body));
}

bool dispatch_command(CommandRequest& request, CommandContext& context) {
  const std::string_view name = request.name;
  // The name is checked before the try, so an unknown name returns false without the responder
  // being touched.
  const bool taken = name == protocol::command_startup_done || name == protocol::command_set_preview ||
                     name == protocol::command_save_flipbook || name == protocol::command_close_window;
  if (!taken) return false;

  // Every failure of a command becomes the rejection of that call; the host
  // goes on serving the others.
  try {
    if (name == protocol::command_startup_done) {
      reveal_main_window(context.windows);
      request.responder->resolve(nullptr);
    } else if (name == protocol::command_set_preview) {
      set_preview(request, context.preview);
    } else if (name == protocol::command_close_window) {
      // Answered first: the page goes with the window.
      request.responder->resolve(nullptr);
      context.windows.request_close(config::main_label);
    } else {
      save_flipbook(request, context.save_dialog, context.saves);
    }
  } catch (const std::exception& error) {
    // A handler may have answered before it threw; Responder ignores any later answer, so the page
    // gets whichever answer came first.
    if (request.responder) request.responder->reject(error.what());
  } catch (...) {
    if (request.responder) request.responder->reject("unexpected failure in " + request.name);
  }
  return true;
}

}  // namespace vellumo
