/*
 * Counts the bytes a window's calls hold against a fixed limit. hold() reserves bytes on a shared
 * atomic counter with a compare-and-swap loop, and the Hold it returns gives them back when it is
 * released, destroyed or overwritten by a move. Holds share the counter through a shared_ptr, and
 * a move or join leaves the source holding zero bytes, so each reserved byte is subtracted once.
 */
#include "body_budget.hpp"

#include <string>
#include <utility>

namespace vellumo {

namespace {

// Sizes for the page's messages: whole GiB only when exact, otherwise MiB rounded up, so 1.5 GiB
// prints as 1536 MiB and one byte over 1 MiB prints as 2 MiB; anything under 1 MiB is shown in
// bytes.
std::string amount(std::size_t bytes) {
  constexpr std::size_t mib = std::size_t(1) << 20;
  if (bytes >= 1024 * mib && bytes % (1024 * mib) == 0) return std::to_string(bytes / (1024 * mib)) + " GiB";
  if (bytes >= mib) return std::to_string((bytes + mib - 1) / mib) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

BodyBudget::Hold::Hold(Hold&& other) noexcept
    : held_(std::move(other.held_)), bytes_(std::exchange(other.bytes_, 0)) {}

BodyBudget::Hold& BodyBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    held_ = std::move(other.held_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void BodyBudget::Hold::join(Hold&& other) {
  if (!held_) held_ = other.held_;
  bytes_ += std::exchange(other.bytes_, 0);
  other.held_.reset();
}

void BodyBudget::Hold::release() {
  if (held_ && bytes_ > 0) held_->fetch_sub(bytes_);
  bytes_ = 0;
}

Result<BodyBudget::Hold> BodyBudget::hold(std::size_t bytes) {
  std::size_t held = held_->load();
  do {
    if (bytes > limit_) {
      return Result<Hold>::fail("the call is larger than the " + amount(limit_) +
                                " the host takes in from a window at once");
    }
    // Written as limit_ - held so the sum cannot overflow; held never exceeds limit_, because only
    // this loop adds to it, so the subtraction does not wrap.
    if (bytes > limit_ - held) {
      return Result<Hold>::fail("the host is already taking in " + amount(held) + " from this window, and takes " +
                                amount(limit_) + " at most at once: try again when the calls under way have ended");
    }
  } while (!held_->compare_exchange_weak(held, held + bytes));
  return Result<Hold>::ok(Hold(held_, bytes));
}

}  // namespace vellumo
