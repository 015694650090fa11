#pragma once
// The running application: the web context with its schemes, the windows of
// the window table, the services the host's commands use, and the event loop.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "command.hpp"
#include "gtk_window.hpp"
#include "preview_store.hpp"
#include "save.hpp"
#include "url_opener.hpp"
#include "window_registry.hpp"
#include "window_switch.hpp"

namespace vellumo::shell {

// What differs between the product and the test build. The product leaves
// everything at its default.
struct ShellOptions {
  std::shared_ptr<SaveDialog> save_dialog;  // default: the GTK save dialog
  std::shared_ptr<UrlOpener> url_opener;    // default: the system's browser
  // Offered every call before the host's commands; true when it took the
  // call. UI thread.
  std::function<bool(const CommandRequest&, ShellWindow&)> extra_commands;
  // Offered every file chooser before the user sees one; true when it
  // answered the request. `folder` says whether the page asked for a folder.
  std::function<bool(WebKitFileChooserRequest*, ShellWindow&, bool folder)> answer_chooser;
  std::chrono::milliseconds fallback_delay = vellumo::fallback_delay;
};

class ShellApp final : public HostServices {
 public:
  explicit ShellApp(ShellOptions options);
  ~ShellApp() override;
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  // Registers the schemes and creates the windows (splash first). Returns the
  // reason when the application cannot start. UI thread, after gtk_init.
  std::optional<std::string> start();
  // Runs the event loop until the last window has closed.
  int run();

  WindowRegistry& windows() { return *windows_; }
  const ShellOptions& options() const { return options_; }
  UrlOpener& url_opener() { return *options_.url_opener; }

  // HostServices.
  void reveal_main_window() override;
  PreviewStore& preview_store() override { return preview_; }
  SaveDialog& save_dialog() override { return *options_.save_dialog; }

 private:
  ShellOptions options_;
  PreviewStore preview_;
  std::shared_ptr<WindowRegistry> windows_;
  std::unique_ptr<FallbackTimer> fallback_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitSettings* settings_ = nullptr;
};

}  // namespace vellumo::shell
