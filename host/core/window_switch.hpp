#pragma once
// The swap from the splash window to the main window, and the fallback timer
// that makes it when the editor never reports that it has started.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace vellumo {

// The shell's windows, by label. Every method may be called from any thread
// and must not wait for the UI thread (the timer is joined from it at exit).
// Requests made from another thread are carried out on the UI thread in the
// order made; made on the UI thread they may take effect at once. A request
// for a window that no longer exists does nothing.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual bool exists(std::string_view label) = 0;
  virtual bool is_visible(std::string_view label) = 0;
  virtual void request_show(std::string_view label) = 0;
  virtual void request_focus(std::string_view label) = 0;
  virtual void request_close(std::string_view label) = 0;
};

// Shows and focuses "main" if it exists, then closes "splashscreen" if it
// exists. Never fails; a throwing request is ignored.
void reveal_main_window(WindowSystem& windows);

inline constexpr std::chrono::milliseconds fallback_delay{10000};

// After `delay`, reveals the main window when the splash still exists or the
// main window is still hidden (the user may have closed the splash before the
// editor reported). Runs on a thread of its own, started by the constructor.
// The destructor wakes and joins it at once, so exit is never held up.
class FallbackTimer {
 public:
  explicit FallbackTimer(std::shared_ptr<WindowSystem> windows,
                         std::chrono::milliseconds delay = fallback_delay);
  ~FallbackTimer();
  FallbackTimer(const FallbackTimer&) = delete;
  FallbackTimer& operator=(const FallbackTimer&) = delete;

  // Whether the timer called reveal_main_window.
  bool revealed() const;

 private:
  void run(std::chrono::milliseconds delay);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool revealed_ = false;
  std::shared_ptr<WindowSystem> windows_;
  std::thread thread_;
};

}  // namespace vellumo
