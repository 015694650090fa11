#pragma once
// Large request bodies that the bridge sends ahead in pieces, joined again
// for the command. Memory follows what has really arrived: nothing is
// reserved on the page's word, an upload is capped, and one that stops
// advancing is dropped. One instance per window; UI thread only.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command.hpp"
#include "result.hpp"

namespace vellumo {

inline constexpr std::size_t max_upload_bytes = std::size_t(4) << 30;  // 4 GiB
inline constexpr std::chrono::seconds upload_idle_limit{60};

class Uploads {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Uploads(std::size_t cap = max_upload_bytes) : cap_(cap) {}

  // Adds the piece at `offset` of upload `id`. A piece out of order, or one
  // that takes the upload past the cap, is refused and drops the upload.
  Result<void> append(std::string_view id, std::size_t offset, Bytes piece, Clock::time_point now);
  // The whole body of upload `id` once all `total` bytes have arrived. The
  // upload is dropped either way.
  Result<Bytes> take(std::string_view id, std::size_t total);
  // Drops every upload that has not advanced within the idle limit.
  void drop_stale(Clock::time_point now);
  // Drops everything (the page that sent the pieces has gone).
  void clear() { uploads_.clear(); }

  bool empty() const { return uploads_.empty(); }
  std::size_t bytes_held() const;

 private:
  struct Upload {
    std::vector<Bytes> pieces;
    std::size_t size = 0;
    Clock::time_point last_piece;
  };
  std::size_t cap_;
  std::map<std::string, Upload, std::less<>> uploads_;
};

}  // namespace vellumo
