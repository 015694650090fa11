/*
 * Keeps the shell's windows by label for the UI thread, plus a lock-guarded copy of each window's
 * visibility for any thread. add records both and connects the destroy and visibility signals. On
 * destroy, both entries are removed, "window-closed" is emitted, and the ShellWindow is deleted.
 * Requests wrap their action in work that looks the window up again by label when it runs. A
 * window already gone by then is skipped.
 */
#include "window_registry.hpp"

#include "events.hpp"
#include "ui_thread.hpp"

namespace vellumo::shell {

void WindowRegistry::add(ShellWindow* window) {
  // A second window with the same label replaces the earlier pointer in both maps.
  windows_[window->label] = window;
  {
    std::lock_guard lock(mutex_);
    states_[window->label].visible = gtk_widget_get_visible(GTK_WIDGET(window->window));
  }
  // The static handlers below receive the window as their data, so they find the registry through
  // this object data instead.
  g_object_set_data(G_OBJECT(window->window), "vellumo-registry", this);
  g_signal_connect(window->window, "destroy", G_CALLBACK(on_destroy), window);
  g_signal_connect(window->window, "notify::visible", G_CALLBACK(on_visible), window);
}

ShellWindow* WindowRegistry::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

// A linear search over all windows; it gives nullptr when the view belongs to none of them.
ShellWindow* WindowRegistry::find(WebKitWebView* view) {
  for (auto& [label, window] : windows_) {
    if (window->view == view) return window;
  }
  return nullptr;
}

void WindowRegistry::on_destroy(GtkWidget* widget, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  auto* self = static_cast<WindowRegistry*>(g_object_get_data(G_OBJECT(widget), "vellumo-registry"));
  self->windows_.erase(window->label);
  {
    std::lock_guard lock(self->mutex_);
    self->states_.erase(window->label);
  }
  emit_event("window-closed", {{"label", window->label}});
  // The registry owns the window; its destructor also removes a pending upload timer.
  delete window;
}

void WindowRegistry::on_visible(GObject* object, GParamSpec*, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  auto* self = static_cast<WindowRegistry*>(g_object_get_data(object, "vellumo-registry"));
  std::lock_guard lock(self->mutex_);
  self->states_[window->label].visible = gtk_widget_get_visible(GTK_WIDGET(object));
}

bool WindowRegistry::exists(std::string_view label) {
  std::lock_guard lock(mutex_);
  return states_.find(label) != states_.end();
}

bool WindowRegistry::is_visible(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = states_.find(label);
  return it != states_.end() && it->second.visible;
}

void WindowRegistry::request(std::string label, bool always_queue,
                             std::function<void(ShellWindow&)> action) {
  // shared_from_this keeps the registry alive until the work runs, which requires the registry to
  // be owned by a std::shared_ptr.
  auto work = [self = shared_from_this(), label = std::move(label), action = std::move(action)] {
    if (ShellWindow* window = self->find(label)) action(*window);
  };
  if (always_queue) {
    post_to_ui(std::move(work));
  } else {
    run_on_ui(std::move(work));
  }
}

void WindowRegistry::request_show(std::string_view label) {
  request(std::string(label), false, [](ShellWindow& window) {
    gtk_widget_show(GTK_WIDGET(window.window));
  });
}

void WindowRegistry::request_focus(std::string_view label) {
  request(std::string(label), false, [](ShellWindow& window) {
    // Presenting raises the window and asks the window manager for focus.
    gtk_window_present(window.window);
    // Focus then moves into the web view, so key presses reach the page.
    gtk_widget_grab_focus(GTK_WIDGET(window.view));
  });
}

void WindowRegistry::request_close(std::string_view label) {
  // Queued even on the UI thread, so the destroy never runs inside a callback of the window being
  // closed.
  request(std::string(label), true, [](ShellWindow& window) {
    gtk_widget_destroy(GTK_WIDGET(window.window));
  });
}

}  // namespace vellumo::shell
