#pragma once
// The running application: the web context with its schemes, the windows of
// the window table, what the host's commands reach, and the event loop.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "body_budget.hpp"
#include "command.hpp"
#include "glib_handle.hpp"
#include "file_choosers.hpp"
#include "gtk_save_dialog.hpp"
#include "preview_store.hpp"
#include "result.hpp"
#include "save.hpp"
#include "save_session.hpp"
#include "url_opener.hpp"
#include "window_registry.hpp"
#include "window_switch.hpp"
#include "wkg_scheme_ipc.hpp"

namespace vellumo::shell {

// What differs between the product and the test build. The product leaves
// everything at its default.
struct ShellOptions {
  std::shared_ptr<SaveDialog> save_dialog;  // default: the GTK save dialog
  std::shared_ptr<UrlOpener> url_opener;    // default: the system's browser
  ExtraCommands extra_commands;
  ChooserHook answer_chooser;
  std::chrono::milliseconds fallback_delay = vellumo::fallback_delay;
  // What each window's calls may hold in the host at once.
  std::size_t window_call_bytes = max_window_call_bytes;
};

class ShellApp {
 public:
  explicit ShellApp(ShellOptions options);
  ~ShellApp();
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  // Registers the schemes and creates the windows (splash first), which
  // keep `application` running while they exist. UI thread, after gtk_init.
  Result<void> start(GtkApplication* application);
  // The program is ending: waits for saves still writing (an open save
  // dialog counts as cancelled).
  void shutdown();

  // Brings the main window to the front, once the editor has been shown.
  void present();
  // Imports files and folders into the editor, each as a batch of its own in
  // the given order, as soon as the editor is ready; then raises its window.
  void open_paths(std::vector<std::string> paths);

  WindowRegistry& windows() { return *windows_; }

 private:
  GtkWindow* main_window();
  static void on_main_visible(GObject* window, GParamSpec*, gpointer self);
  static void on_main_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  bool editor_ready() const { return editor_shown_ && editor_loaded_; }
  void deliver_waiting_paths();

  bool editor_shown_ = false;
  bool editor_loaded_ = false;
  std::vector<std::string> waiting_paths_;
  ShellOptions options_;
  std::shared_ptr<GtkSaveDialog> gtk_save_dialog_;  // when the product's
  OpenDialogs open_dialogs_;
  PreviewStore preview_;
  SaveSession saves_;
  std::shared_ptr<WindowRegistry> windows_;
  CommandContext commands_;
  BridgeParts bridge_;
  std::unique_ptr<FallbackTimer> fallback_;
  GObjectHandle<WebKitWebContext> context_;
  GObjectHandle<WebKitUserContentManager> content_;
  GObjectHandle<WebKitSettings> settings_;
};

}  // namespace vellumo::shell
