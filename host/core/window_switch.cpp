#include "window_switch.hpp"

#include "config.hpp"

namespace vellumo {

namespace {

// A failed request is ignored and does not stop the steps after it.
template <class Request>
void ignoring_failure(Request&& request) {
  try {
    request();
  } catch (...) {
  }
}

bool exists_or_false(WindowSystem& windows, std::string_view label) {
  try {
    return windows.exists(label);
  } catch (...) {
    return false;
  }
}

}  // namespace

void reveal_main_window(WindowSystem& windows) {
  if (exists_or_false(windows, config::main_label)) {
    ignoring_failure([&] { windows.request_show(config::main_label); });
    ignoring_failure([&] { windows.request_focus(config::main_label); });
  }
  if (exists_or_false(windows, config::splash_label)) {
    ignoring_failure([&] { windows.request_close(config::splash_label); });
  }
}

FallbackTimer::FallbackTimer(std::shared_ptr<WindowSystem> windows, std::chrono::milliseconds delay)
    : windows_(std::move(windows)) {
  thread_ = std::thread([this, delay] { run(delay); });
}

FallbackTimer::~FallbackTimer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool FallbackTimer::revealed() const {
  std::lock_guard lock(mutex_);
  return revealed_;
}

void FallbackTimer::run(std::chrono::milliseconds delay) {
  std::shared_ptr<WindowSystem> windows;
  {
    std::unique_lock lock(mutex_);
    // Woken early only by the destructor: the program is ending.
    if (wake_.wait_for(lock, delay, [this] { return stopping_; })) return;
    windows = windows_;
  }
  bool main_hidden = false;
  try {
    main_hidden = windows->exists(config::main_label) && !windows->is_visible(config::main_label);
  } catch (...) {
  }
  // The splash still up is the usual case. A main window still hidden covers
  // the user closing the splash before the editor reported: nothing else
  // would ever show the main window then.
  if (exists_or_false(*windows, config::splash_label) || main_hidden) {
    reveal_main_window(*windows);
    std::lock_guard lock(mutex_);
    revealed_ = true;
  }
  std::lock_guard lock(mutex_);
  windows_.reset();
}

}  // namespace vellumo
