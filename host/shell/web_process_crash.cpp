/*
 * Reacts when a web view's web process ends. It first emits an event with the window's label and a
 * short reason, then acts on the label. Any window other than main is destroyed from a later idle
 * callback. A main window not yet shown ends the program with status 1. A shown main window gets
 * the static crash page in place of its lost page.
 */
#include "web_process_crash.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "events.hpp"
#include "glib_handle.hpp"
#include "gtk_window.hpp"
#include "navigation_rule.hpp"
#include "ui_thread.hpp"
#include "web_view_policy.hpp"

namespace vellumo::shell {
namespace {

// Shown in place of the editor. Static: it needs no script, and its one link
// is the editor page itself, the only page the main window may load.
constexpr const char* crash_page = R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Vellumo</title>
<style>
  html, body { height: 100%; margin: 0; background: #101014; color: #f4f4f7;
    font: 14px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; }
  main { height: 100%; display: flex; flex-direction: column; align-items: center;
    justify-content: center; text-align: center; padding: 0 40px; box-sizing: border-box; }
  h1 { font-size: 22px; font-weight: 650; margin: 0 0 12px; }
  p { max-width: 520px; margin: 0 0 10px; color: #9b9baa; }
  a { display: inline-block; margin-top: 18px; padding: 10px 20px; border-radius: 8px;
    background: #7167ff; color: #fff; text-decoration: none; font-weight: 600; }
  a:focus-visible { outline: 2px solid #9a7cff; outline-offset: 3px; }
</style></head>
<body><main role="alert">
  <h1 id="crash-title">The editor stopped unexpectedly</h1>
  <p id="crash-lost">Its web process ended, and the pages that were open in the editor were lost with it.
     Books you have already saved are not affected.</p>
  <p>Start the editor again to make a new book.</p>
  <a id="crash-restart" href="app://localhost/index.html" autofocus>Start the editor again</a>
</main></body></html>
)html";

// Maps WebKit's termination reason to the word put into the event; any reason not listed becomes
// "ended".
const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "memory limit";
    default: return "ended";
  }
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  emit_event("web-process-terminated", {{"label", window->label}, {"reason", reason_text(reason)}});
  if (window->label != config::main_label) {
    // Closed from the loop, never inside its own view's signal.
    post_to_ui([widget = retain(GTK_WIDGET(window->window))] { gtk_widget_destroy(widget.get()); });
    return;
  }
  // A main window still hidden has shown the user nothing yet, so there is nothing to recover.
  if (!gtk_widget_get_visible(GTK_WIDGET(window->window))) {
    std::fputs("Vellumo cannot start: the editor's web process ended.\n", stderr);
    std::exit(1);
  }
  // The navigation rule is reset first, so that the crash page's restart link may load the editor
  // page again.
  navigation_page_lost(view);
  // The crash page is shown under the URI stopped_page without fetching anything.
  webkit_web_view_load_alternate_html(view, crash_page, std::string(stopped_page).c_str(), nullptr);
}

}  // namespace

void attach_crash_handling(ShellWindow& window) {
  // The handler gets the ShellWindow through this data pointer.
  g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(on_terminated), &window);
}

}  // namespace vellumo::shell
