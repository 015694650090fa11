/*
 * Implements the shared test helpers: a scratch folder made with g_mkdtemp_full and removed
 * recursively, a SHA-256 digest encoded as base64 through GLib, an in-memory Brotli-compressed
 * served-files table, a responder and a save dialog that record under a mutex what reaches them,
 * and make_call. The responder's deliver and wait meet through one condition variable. The dialog
 * must be given answers with answer_with before ask is called, since an empty queue answers as a
 * cancel.
 */
#include "fixtures.hpp"

#include <algorithm>
#include <chrono>

#include <brotli/encode.h>
#include <glib.h>

namespace vellumo::test {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// g_mkdtemp_full replaces the trailing XXXXXX in place, so pattern holds the created path
// afterwards; a failed create throws, so path_ is never left empty.
ScratchFolder::ScratchFolder(std::string_view tag) {
  std::string pattern = "/tmp/vellumo-" + std::string(tag) + "-XXXXXX";
  if (g_mkdtemp_full(pattern.data(), 0700) == nullptr) throw std::runtime_error("no scratch folder: " + pattern);
  path_ = pattern;
  namespace fs = std::filesystem;
  // The folder is created 0700 and then widened to 0711: group and others may pass through it but
  // not list it.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  namespace fs = std::filesystem;
  // Errors go into ignored so the destructor never throws; each entry first gets owner rwx added
  // so remove_all can enter and empty folders a test left locked.
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string sha256_base64(std::span<const std::uint8_t> bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, bytes.data(), static_cast<gssize>(bytes.size()));
  std::uint8_t digest[32];
  gsize length = sizeof digest;
  // The digest buffer is 32 bytes; length goes in as its size and comes back as the bytes written,
  // which is what gets encoded.
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest, length);
  std::string text(encoded);
  g_free(encoded);
  return text;
}

ServedFixture::ServedFixture(std::vector<std::pair<std::string, Bytes>> files) {
  // Sorting by path fixes the row order whatever order the caller gave; files stays in step with
  // paths_, because the second loop indexes both by i.
  std::sort(files.begin(), files.end());
  for (auto& [path, content] : files) {
    // The buffer holds Brotli's worst case plus slack; size goes in as the capacity and comes back
    // as the compressed length, which the resize keeps.
    Bytes compressed(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    std::size_t size = compressed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          content.size(), content.data(), &size, compressed.data());
    compressed.resize(size);
    const bool script = path.ends_with(".js") || path.ends_with(".mjs");
    paths_.push_back(path);
    blobs_.push_back(std::move(compressed));
    // Only .js and .mjs files carry a digest, taken over the uncompressed content; every other
    // file gets an empty string.
    digests_.push_back(script ? sha256_base64(content) : "");
  }
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    // Sizes are taken from the decompressed content, which the blob encodes.
    rows_.push_back({paths_[i], blobs_[i].data(), blobs_[i].size(), files[i].second.size(), digests_[i]});
  }
}

std::optional<RecordingResponder::Answer> RecordingResponder::wait() {
  std::unique_lock lock(mutex_);
  // The predicate covers answers recorded before wait was called and spurious wakeups; after 30 s
  // with none it gives nullopt. The first answer is returned without being removed, so deliveries
  // can still count every answer.
  if (!arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return !answers_.empty(); })) {
    return std::nullopt;
  }
  return answers_.front();
}

int RecordingResponder::deliveries() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(answers_.size());
}

void RecordingResponder::deliver(bool ok, Json value) {
  {
    std::lock_guard lock(mutex_);
    answers_.push_back({ok, std::move(value)});
  }
  // Notifying after the lock is released lets a woken waiter take the mutex at once; every waiting
  // thread is woken.
  arrived_.notify_all();
}

void ScriptedDialog::answer_with(std::optional<std::filesystem::path> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::optional<std::filesystem::path> ScriptedDialog::ask(const SaveDialogRequest& request) {
  std::lock_guard lock(mutex_);
  asked_.push_back(request);
  // Each ask overwrites this, so asked_on reports only the thread of the latest ask.
  asked_on_ = std::this_thread::get_id();
  if (answers_.empty()) return std::nullopt;
  auto answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::vector<SaveDialogRequest> ScriptedDialog::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

std::thread::id ScriptedDialog::asked_on() const {
  std::lock_guard lock(mutex_);
  return asked_on_;
}

Call make_call(std::string name, std::variant<Json, Bytes> body, Headers headers) {
  auto responder = std::make_shared<RecordingResponder>();
  // One reference to the responder goes into the request for the command to answer through; the
  // test keeps the other, so it can still wait after the request is moved away.
  return {CommandRequest{std::move(name), std::move(body), std::move(headers), responder}, responder};
}

}  // namespace vellumo::test
