#pragma once
// Helpers shared by the core's unit tests.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <deque>
#include <set>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <thread>

#include "command.hpp"
#include "preview_store.hpp"
#include "save.hpp"
#include "served_files.hpp"
#include "window_switch.hpp"

namespace vellumo::test {

Bytes bytes_of(std::string_view text);
std::string sha256_base64(std::span<const std::uint8_t> bytes);

// A fresh folder under /tmp, removed with everything in it (whatever
// permissions a test left on its files) when the scratch folder goes.
// Others may traverse it, for tests that switch to an unprivileged user.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A served-files table built in memory from (path, content) pairs, Brotli
// compressed like the real one.
class ServedFixture {
 public:
  explicit ServedFixture(std::vector<std::pair<std::string, Bytes>> files);
  ServedTable table() const { return rows_; }
  // Direct access for tests that damage a stored blob.
  std::vector<ServedFile>& rows() { return rows_; }

 private:
  std::vector<std::string> paths_;
  std::vector<Bytes> blobs_;
  std::vector<std::string> digests_;
  std::vector<ServedFile> rows_;
};

// A responder that records its answers and lets a test wait for the first.
class RecordingResponder : public Responder {
 public:
  struct Answer {
    bool ok;
    Json value;
  };
  // The first answer, waiting up to a generous bound for one to arrive.
  std::optional<Answer> wait();
  int deliveries() const;

 protected:
  void deliver(bool ok, Json value) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> answers_;
};

// A save dialog answered by the test: each ask() takes the next scripted
// answer (nothing = cancel) and records what it was asked and on which thread.
class ScriptedDialog : public SaveDialog {
 public:
  void answer_with(std::optional<std::filesystem::path> answer);
  std::optional<std::filesystem::path> ask(const SaveDialogRequest& request) override;
  std::vector<SaveDialogRequest> asked() const;
  std::thread::id asked_on() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<SaveDialogRequest> asked_;
  std::thread::id asked_on_;
};

// Windows that record every request in order, with the thread it came from.
class FakeWindows : public WindowSystem {
 public:
  FakeWindows(std::set<std::string> existing, std::set<std::string> visible = {})
      : existing_(std::move(existing)), visible_(std::move(visible)) {}

  bool exists(std::string_view label) override {
    std::lock_guard lock(mutex_);
    return existing_.contains(std::string(label));
  }
  bool is_visible(std::string_view label) override {
    std::lock_guard lock(mutex_);
    return visible_.contains(std::string(label));
  }
  void request_show(std::string_view label) override { record("show " + std::string(label)); }
  void request_focus(std::string_view label) override { record("focus " + std::string(label)); }
  void request_close(std::string_view label) override { record("close " + std::string(label)); }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::set<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  std::string fail_on;  // a request that throws, as a failed window request

 private:
  void record(std::string request) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      threads_.insert(std::this_thread::get_id());
    }
    if (request == fail_on) throw std::runtime_error("window request failed");
  }
  mutable std::mutex mutex_;
  std::set<std::string> existing_, visible_;
  std::vector<std::string> requests_;
  std::set<std::thread::id> threads_;
};

// Everything the commands reach, faked: both windows exist.
class FakeServices {
 public:
  // A save's worker lets go of the session just after it has answered; the
  // session outlives it, as the program waits for its saves before it ends.
  ~FakeServices() { saves.wait_until_idle(); }
  CommandContext context() { return {windows, store, dialog, saves}; }

  FakeWindows windows{{"main", "splashscreen"}};
  PreviewStore store;
  ScriptedDialog dialog;
  SaveSession saves;
};

// A request with its own recording responder.
struct Call {
  CommandRequest request;
  std::shared_ptr<RecordingResponder> responder;
};
Call make_call(std::string name, std::variant<Json, Bytes> body, Headers headers = {});

}  // namespace vellumo::test
