#include "uploads.hpp"

#include <utility>

namespace vellumo {

Result<void> Uploads::append(std::string_view id, std::size_t offset, Bytes piece, Clock::time_point now) {
  auto found = uploads_.find(id);
  if (found == uploads_.end()) {
    if (offset != 0) return Result<void>::fail("upload pieces arrived out of order");
    found = uploads_.emplace(std::string(id), Upload{}).first;
  }
  Upload& upload = found->second;
  if (offset != upload.size) {
    uploads_.erase(found);
    return Result<void>::fail("upload pieces arrived out of order");
  }
  if (piece.size() > cap_ - upload.size) {
    uploads_.erase(found);
    return Result<void>::fail("the upload is larger than the 4 GiB a call may send");
  }
  upload.size += piece.size();
  upload.last_piece = now;
  upload.pieces.push_back(std::move(piece));
  return Result<void>::ok();
}

Result<Bytes> Uploads::take(std::string_view id, std::size_t total) {
  auto found = uploads_.find(id);
  if (found == uploads_.end()) return Result<Bytes>::fail("the uploaded body is incomplete");
  Upload upload = std::move(found->second);
  uploads_.erase(found);
  if (upload.size != total) return Result<Bytes>::fail("the uploaded body is incomplete");
  if (upload.pieces.size() == 1) return Result<Bytes>::ok(std::move(upload.pieces.front()));
  Bytes body;
  body.reserve(upload.size);
  for (Bytes& piece : upload.pieces) {
    body.insert(body.end(), piece.begin(), piece.end());
    Bytes().swap(piece);
  }
  return Result<Bytes>::ok(std::move(body));
}

void Uploads::drop_stale(Clock::time_point now) {
  std::erase_if(uploads_, [&](const auto& entry) { return now - entry.second.last_piece >= upload_idle_limit; });
}

std::size_t Uploads::bytes_held() const {
  std::size_t held = 0;
  for (const auto& [id, upload] : uploads_) held += upload.size;
  return held;
}

}  // namespace vellumo
