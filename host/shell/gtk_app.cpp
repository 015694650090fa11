#include "gtk_app.hpp"

#include <cstdio>
#include <string>

#include "bridge_script.hpp"
#include "compat.hpp"
#include "config.hpp"
#include "drop_handling.hpp"
#include "events.hpp"
#include "gtk_folder_chooser.hpp"
#include "gtk_icon.hpp"
#include "gtk_save_dialog.hpp"
#include "served_files.hpp"
#include "wkg_scheme_app.hpp"
#include "wkg_scheme_ipc.hpp"
#include "wkg_scheme_preview.hpp"

namespace vellumo::shell {
namespace {

bool serves(std::string_view path) {
  Result<ServedResponse> response = serve(served_files(), path);
  return response && response.value().path == path;
}

std::string profile_dir(const char* base) {
  gchar* dir = g_build_filename(base, std::string(config::application_id).c_str(), nullptr);
  std::string result = dir;
  g_free(dir);
  return result;
}

WebKitUserContentManager* new_content_manager() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string source(bridge_script);
  std::string pattern = std::string(config::app_origin) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  // Top frame only and only on our own origin: a framed book never gets it.
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

// The web process of a window died. Before the editor was ever shown there
// is nothing to save and the program cannot start; later the page is loaded
// again so the window is usable.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  auto* app = static_cast<ShellApp*>(data);
  ShellWindow* window = app->windows().find(view);
  emit_event("web-process-terminated", {{"label", window ? window->label : ""}});
  if (!app->windows().is_visible(config::main_label)) {
    std::fputs("Vellumo cannot start: the web view's process ended.\n", stderr);
    std::exit(1);
  }
  webkit_web_view_reload(view);
}

}  // namespace

ShellApp::ShellApp(ShellOptions options) : options_(std::move(options)) {
  if (!options_.save_dialog) options_.save_dialog = gtk_save_dialog();
  if (!options_.url_opener) options_.url_opener = system_url_opener();
  windows_ = std::make_shared<WindowRegistry>([] { gtk_main_quit(); });
}

ShellApp::~ShellApp() {
  fallback_.reset();
  if (settings_) g_object_unref(settings_);
  if (content_) g_object_unref(content_);
  if (context_) g_object_unref(context_);
}

std::optional<std::string> ShellApp::start() {
  if (!serves("/index.html") || !serves("/splash.html")) {
    return std::string("the program's web files are missing or damaged");
  }

  std::string data_dir = profile_dir(g_get_user_data_dir());
  std::string cache_dir = profile_dir(g_get_user_cache_dir());
  WebKitWebsiteDataManager* data = compat::new_data_manager(data_dir.c_str(), cache_dir.c_str());
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  if (!context_) return std::string("the web view could not be created");

  // Everything a page may reach exists before the first window does.
  register_app_scheme(context_);
  register_ipc_scheme(context_, *this);
  register_preview_scheme(context_, preview_);
  content_ = new_content_manager();
  // 2D canvases are drawn on the CPU: the editor reads every canvas back
  // (JPEG pages and thumbnails), and without a GPU an accelerated canvas
  // goes through software GL, several times slower.
  settings_ = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "enable-2d-canvas-acceleration", FALSE,
      nullptr);

  set_default_window_icons();
  WebViewSetup setup{context_, content_, settings_};
  for (const config::WindowSpec& row : config::windows()) {
    ShellWindow* window = create_shell_window(row, setup);
    if (!window || !window->view) return std::string("the window \"") + std::string(row.label) + "\" could not be created";
    windows_->add(window);
    attach_file_choosers(*window, *this);
    attach_drop_handling(*window, *this);
    g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     this);
  }
  fallback_ = std::make_unique<FallbackTimer>(windows_, options_.fallback_delay);
  return std::nullopt;
}

int ShellApp::run() {
  gtk_main();
  // The timer may still be asleep; it is woken and joined at once.
  fallback_.reset();
  return 0;
}

void ShellApp::reveal_main_window() { vellumo::reveal_main_window(*windows_); }

}  // namespace vellumo::shell
