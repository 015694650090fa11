#pragma once
// The shell's windows by label, and the WindowSystem the window switch and the
// fallback timer use.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "gtk_window.hpp"
#include "window_switch.hpp"

namespace vellumo::shell {

class WindowRegistry final : public WindowSystem,
                             public std::enable_shared_from_this<WindowRegistry> {
 public:
  // UI thread only. The registry frees the window when GTK destroys it.
  void add(ShellWindow* window);
  ShellWindow* find(std::string_view label);
  ShellWindow* find(WebKitWebView* view);

  // WindowSystem: any thread. exists() and is_visible() read a copy of the
  // windows' state kept under a lock, so the timer never waits for the UI
  // thread. Show and focus made on the UI thread act at once; a close is
  // always queued, so a window is never destroyed inside one of its own
  // callbacks; from other threads all requests are queued in order.
  bool exists(std::string_view label) override;
  bool is_visible(std::string_view label) override;
  void request_show(std::string_view label) override;
  void request_focus(std::string_view label) override;
  void request_close(std::string_view label) override;

 private:
  struct State {
    bool visible = false;
  };
  static void on_destroy(GtkWidget* widget, gpointer data);
  static void on_visible(GObject* object, GParamSpec*, gpointer data);
  void request(std::string label, bool always_queue, std::function<void(ShellWindow&)> action);

  std::map<std::string, ShellWindow*, std::less<>> windows_;  // UI thread
  std::mutex mutex_;
  std::map<std::string, State, std::less<>> states_;          // under mutex_
};

}  // namespace vellumo::shell
