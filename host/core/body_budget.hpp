#pragma once
// The bytes of calls one window may have in the host at once: request bodies
// being read and upload pieces waiting for their call. A page that started
// many large calls together would otherwise make the host hold all of them;
// beyond the limit a call is refused and the page told why. Any thread: holds
// are taken on the UI thread and may end on a reader's.
#include <atomic>
#include <cstddef>
#include <memory>

#include "result.hpp"

namespace vellumo {

// The most one call may send.
inline constexpr std::size_t max_call_bytes = std::size_t(4) << 30;  // 4 GiB
// As much as one call may send, so the largest book still goes through when
// it is the only one on its way.
inline constexpr std::size_t max_window_call_bytes = max_call_bytes;

class BodyBudget {
 public:
  // Bytes counted against the budget until the hold ends (or moves on).
  class Hold {
   public:
    Hold() = default;
    ~Hold() { release(); }
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    std::size_t bytes() const { return bytes_; }
    // Takes over the bytes of `other`, which holds nothing afterwards.
    void join(Hold&& other);

   private:
    friend class BodyBudget;
    Hold(std::shared_ptr<std::atomic<std::size_t>> held, std::size_t bytes)
        : held_(std::move(held)), bytes_(bytes) {}
    void release();

    // Shared, so that a hold outliving its window's budget stays harmless.
    std::shared_ptr<std::atomic<std::size_t>> held_;
    std::size_t bytes_ = 0;
  };

  explicit BodyBudget(std::size_t limit = max_window_call_bytes) : limit_(limit) {}

  // Holds `bytes`, or fails with the page's message when the window's calls
  // would then hold more than the limit.
  Result<Hold> hold(std::size_t bytes);
  std::size_t held() const { return held_->load(); }
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::shared_ptr<std::atomic<std::size_t>> held_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace vellumo
