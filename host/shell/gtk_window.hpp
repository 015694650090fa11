#pragma once
// One window of the window table: a GTK top-level window holding a web view.
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "body_budget.hpp"
#include "command.hpp"
#include "config.hpp"
#include "uploads.hpp"

namespace vellumo::shell {

// Lives from creation until its GTK window is destroyed. UI thread only.
struct ShellWindow {
  const config::WindowSpec* row = nullptr;
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;

  // Large bodies the bridge is sending in pieces, and the timer that drops
  // abandoned ones; the bytes the window's calls hold in the host at once.
  Uploads uploads;
  BodyBudget call_bytes;
  guint upload_timer = 0;

  ShellWindow() = default;
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  ~ShellWindow() {
    if (upload_timer) g_source_remove(upload_timer);
  }
};

struct WebViewSetup {
  WebKitWebContext* context;
  WebKitUserContentManager* content;
  WebKitSettings* settings;
};

// Builds the window and its web view from the table row and starts loading
// its page; shows it when the row says so. The caller owns the result and
// learns of its end through the window's "destroy" signal.
ShellWindow* create_shell_window(const config::WindowSpec& row, const WebViewSetup& setup);

// Where a window's page lives: app://localhost/<page>.
std::string page_uri(const config::WindowSpec& row);

}  // namespace vellumo::shell
