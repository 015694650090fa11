#pragma once
// One window of the window table: a GTK top-level window holding a web view.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "command.hpp"
#include "config.hpp"

namespace vellumo::shell {

// Lives from creation until its GTK window is destroyed. UI thread only.
struct ShellWindow {
  const config::WindowSpec* row = nullptr;
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;

  // Paths of a drop, one entry per hidden input the bridge will open.
  std::deque<std::vector<std::string>> chooser_answers;
  // Large bodies the bridge is sending in pieces, by upload id.
  std::map<std::string, Bytes> uploads;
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
