#pragma once
// Large request bodies that the bridge sends ahead in pieces, gathered into
// one body for the command. Each piece is read straight onto the end of the
// bytes before it, so a body is never joined or copied again. An upload's
// whole size counts against its window's budget from its first piece until
// its call takes the body (one the window cannot take is refused before any
// of it is read); room for it is set aside then too, as address space only:
// memory follows what has really arrived. An upload is capped, and one that
// stops advancing is dropped. One instance per window; UI thread only.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "body_budget.hpp"
#include "command.hpp"
#include "result.hpp"

namespace vellumo {

inline constexpr std::size_t max_upload_bytes = max_call_bytes;
inline constexpr std::chrono::seconds upload_idle_limit{60};

// An upload's bytes so far, still counted against the window's budget.
struct UploadBody {
  Bytes bytes;
  BodyBudget::Hold hold;
};

class Uploads {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Uploads(std::size_t cap = max_upload_bytes) : cap_(cap) {}

  // Takes in the piece of `length` bytes at `offset` of upload `id`, of
  // `total` bytes in all: answers the upload's bytes so far, to which the
  // piece is to be appended (off the UI thread), and which go back with
  // append(). The first piece holds the total in `budget` and sets aside
  // room for it; a later one must follow on from the pieces before it. A
  // refused piece drops its upload.
  Result<UploadBody> admit(std::string_view id, std::size_t offset, std::size_t length, std::size_t total,
                           BodyBudget& budget);
  // Gives upload `id` back its bytes, now with the piece at `offset` on
  // their end. A piece that does not follow on, or takes the upload past its
  // total or the cap, is refused and drops the upload.
  Result<void> append(std::string_view id, std::size_t offset, std::size_t total, UploadBody body,
                      Clock::time_point now);
  // The whole body of upload `id` once all `total` bytes have arrived. The
  // upload is dropped either way.
  Result<UploadBody> take(std::string_view id, std::size_t total);
  // Drops upload `id` (a piece of it could not be read).
  void drop(std::string_view id);
  // Drops every upload that has not advanced within the idle limit.
  void drop_stale(Clock::time_point now);
  // Drops everything (the page that sent the pieces has gone).
  void clear() { uploads_.clear(); }

  bool empty() const { return uploads_.empty(); }
  std::size_t bytes_held() const;

 private:
  struct Upload {
    UploadBody body;  // empty while a piece is being read onto it
    std::size_t size = 0;
    std::size_t total = 0;
    bool reading = false;
    Clock::time_point last_piece;
  };
  std::size_t cap_;
  std::map<std::string, Upload, std::less<>> uploads_;
};

}  // namespace vellumo
