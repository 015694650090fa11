/*
 * Tracks chunked uploads by id through a lend-and-return cycle: admit lends the bytes so far and
 * marks the upload reading, the caller appends the piece, and append returns them after checking
 * the new size follows on; take hands over the finished body. Any mismatch erases the upload.
 */
#include "uploads.hpp"

#include <new>
#include <utility>

namespace vellumo {

namespace {

constexpr const char* out_of_order = "upload pieces arrived out of order";
constexpr const char* past_total = "upload pieces do not agree with the upload's size";
constexpr const char* too_large = "the upload is larger than the 4 GiB a call may send";

}  // namespace

Result<UploadBody> Uploads::admit(std::string_view id, std::size_t offset, std::size_t length, std::size_t total,
                                  BodyBudget& budget) {
  auto found = uploads_.find(id);
  if (found == uploads_.end()) {
    // A new upload must start at offset zero; a later piece for an unknown id means it was dropped
    // or never began.
    if (offset != 0) return Result<UploadBody>::fail(out_of_order);
    if (total > cap_) return Result<UploadBody>::fail(too_large);
    if (length > total) return Result<UploadBody>::fail(past_total);
    // The whole total is held before any byte arrives, so a window over budget refuses at once.
    auto hold = budget.hold(total);
    if (!hold) return Result<UploadBody>::fail(hold.error());
    UploadBody body{{}, std::move(hold).value()};
    try {
      // A failed reservation returns before the map entry exists, so nothing is left behind.
      body.bytes.reserve(total);
    } catch (const std::bad_alloc&) {
      return Result<UploadBody>::fail("the host has no room for an upload of this size");
    }
    Upload& upload = uploads_[std::string(id)];
    upload.total = total;
    upload.reading = true;
    return Result<UploadBody>::ok(std::move(body));
  }
  Upload& upload = found->second;
  // A piece already out makes a second one out of order; length > total - offset cannot underflow,
  // since append keeps size, and so offset, within total.
  if (upload.reading || offset != upload.size || total != upload.total || length > total - offset) {
    const char* error = upload.reading || offset != upload.size ? out_of_order : past_total;
    uploads_.erase(found);
    return Result<UploadBody>::fail(error);
  }
  upload.reading = true;
  return Result<UploadBody>::ok(std::move(upload.body));
}

Result<void> Uploads::append(std::string_view id, std::size_t offset, std::size_t total, UploadBody body,
                             Clock::time_point now) {
  auto found = uploads_.find(id);
  if (found == uploads_.end() || !found->second.reading) return Result<void>::fail(out_of_order);
  Upload& upload = found->second;
  const std::size_t size = body.bytes.size();
  // With offset 100 and a 50-byte piece, size must come back as 150; fewer than 100 bytes means
  // the returned bytes shrank.
  if (offset != upload.size || size < offset) {
    uploads_.erase(found);
    return Result<void>::fail(out_of_order);
  }
  if (total != upload.total || size > total || size > cap_) {
    uploads_.erase(found);
    return Result<void>::fail(size > cap_ ? too_large : past_total);
  }
  upload.body = std::move(body);
  upload.size = size;
  upload.reading = false;
  upload.last_piece = now;
  return Result<void>::ok();
}

Result<UploadBody> Uploads::take(std::string_view id, std::size_t total) {
  auto found = uploads_.find(id);
  if (found == uploads_.end()) return Result<UploadBody>::fail("the uploaded body is incomplete");
  // Moved out before erasing, so an incomplete upload is dropped too.
  Upload upload = std::move(found->second);
  uploads_.erase(found);
  if (upload.reading || upload.size != total) return Result<UploadBody>::fail("the uploaded body is incomplete");
  return Result<UploadBody>::ok(std::move(upload.body));
}

void Uploads::drop(std::string_view id) {
  if (auto found = uploads_.find(id); found != uploads_.end()) uploads_.erase(found);
}

void Uploads::drop_stale(Clock::time_point now) {
  // One whose piece is being read is advancing.
  std::erase_if(uploads_, [&](const auto& entry) {
    // An upload whose piece is out is never stale.
    return !entry.second.reading && now - entry.second.last_piece >= upload_idle_limit;
  });
}

std::size_t Uploads::bytes_held() const {
  std::size_t held = 0;
  // Only bytes returned through append count; a piece being read adds nothing yet.
  for (const auto& [id, upload] : uploads_) held += upload.size;
  return held;
}

}  // namespace vellumo
