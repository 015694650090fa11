#pragma once
// The host's command entry point: what one page call looks like when it
// reaches the host, and how the host answers it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace vellumo {

using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

// Request headers. Names compare without regard to ASCII letter case, as in
// HTTP; values are kept byte for byte.
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> entries);

  // Adds a header; an existing one of the same name is kept and shadows it.
  void add(std::string name, std::string value);
  // The first value given for `name`, or nothing.
  std::optional<std::string_view> get(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Answers one page call exactly once. Thread-safe: resolve/reject may be
// called from any thread; only the first answer is delivered, later ones are
// ignored. The shell subclasses it to answer through WebKit (and must hop to
// the UI thread itself inside deliver()).
class Responder {
 public:
  virtual ~Responder() = default;
  void resolve(Json value) { answer(true, std::move(value)); }
  void reject(Json value) { answer(false, std::move(value)); }
  bool answered() const { return answered_.load(); }

 protected:
  // Called at most once, on the thread that answered first.
  virtual void deliver(bool ok, Json value) = 0;

 private:
  void answer(bool ok, Json value) {
    if (answered_.exchange(true)) return;
    deliver(ok, std::move(value));
  }
  std::atomic<bool> answered_{false};
};

// One page call as the shell hands it to dispatch_command.
struct CommandRequest {
  std::string name;                    // as the page wrote it; matched exactly
  std::variant<Json, Bytes> body;      // JSON argument, or a raw byte body
  Headers headers;                     // only raw-body calls carry any
  std::shared_ptr<Responder> responder;
};

inline constexpr std::string_view expected_raw_body = "expected a raw body";

// A copy of the request's raw body, or the error "expected a raw body" for a
// JSON body of any kind.
Result<Bytes> raw_body(const CommandRequest& request);

// Like raw_body, but moves the bytes out of the request instead of copying
// them: books are tens of megabytes, and the UI thread must not stall on a
// copy. The request's body is left empty.
Result<Bytes> take_raw_body(CommandRequest& request);

class PreviewStore;
class SaveDialog;
class SaveSession;
class WindowSystem;

// The parts of the shell the commands reach. Lives as long as the program:
// a save in flight keeps using the dialog and the session from a worker.
struct CommandContext {
  WindowSystem& windows;
  PreviewStore& preview;
  SaveDialog& save_dialog;
  SaveSession& saves;
};

// Runs a host command. Returns false, touching nothing, when the name is not
// one of the host's (exact match, letter case included); the shell then fails
// the call itself. A taken call is answered through its responder, at once or
// (save_flipbook) later from a worker thread. close_window closes the main
// window without asking the page again (the page has asked the user). Never throws: any failure of a
// command becomes the rejection of that call. Call on the UI thread.
// A taken call may have its raw body moved out of the request.
bool dispatch_command(CommandRequest& request, CommandContext& context);

}  // namespace vellumo
