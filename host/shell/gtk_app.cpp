#include "gtk_app.hpp"

#include <string>
#include <utility>

#include "bridge_script.hpp"
#include "close_confirmation.hpp"
#include "compat.hpp"
#include "config.hpp"
#include "drop_handling.hpp"
#include "gpu_probe.hpp"
#include "gtk_icon.hpp"
#include "protocol.hpp"
#include "served_files.hpp"
#include "web_process_crash.hpp"
#include "wkg_scheme_app.hpp"
#include "wkg_scheme_preview.hpp"

namespace vellumo::shell {
namespace {

bool serves(std::string_view path) {
  Result<ServedResponse> response = serve(served_files(), path);
  return response && response.value().path == path;
}

std::string profile_dir(const char* base) {
  TextHandle dir(g_build_filename(base, std::string(config::application_id).c_str(), nullptr));
  return dir.get();
}

GObjectHandle<WebKitUserContentManager> new_content_manager() {
  auto content = adopt(webkit_user_content_manager_new());
  std::string source(bridge_script);
  std::string pattern = std::string(protocol::app_origin) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  // Top frame only and only on our own origin: a framed book never gets it.
  auto script = adopt(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());
  return content;
}

ShellOptions with_defaults(ShellOptions options) {
  if (!options.url_opener) options.url_opener = system_url_opener();
  return options;
}

std::shared_ptr<SaveDialog> chosen_dialog(const ShellOptions& options, const std::shared_ptr<GtkSaveDialog>& gtk) {
  return options.save_dialog ? options.save_dialog : gtk;
}

}  // namespace

ShellApp::ShellApp(ShellOptions options)
    : options_(with_defaults(std::move(options))),
      gtk_save_dialog_(options_.save_dialog ? nullptr : std::make_shared<GtkSaveDialog>([this] { return main_window(); })),
      // The application ends by itself when its last window has gone.
      windows_(std::make_shared<WindowRegistry>()),
      commands_{*windows_, preview_, *chosen_dialog(options_, gtk_save_dialog_), saves_},
      bridge_{*windows_, commands_, *options_.url_opener, options_.extra_commands} {}

ShellApp::~ShellApp() { fallback_.reset(); }

GtkWindow* ShellApp::main_window() {
  ShellWindow* main = windows_->find(config::main_label);
  return main ? main->window : nullptr;
}

Result<void> ShellApp::start(GtkApplication* application) {
  if (!serves("/index.html") || !serves("/splash.html")) {
    return Result<void>::fail("the program's web files are missing or damaged");
  }
  // The dialogs GTK draws itself follow the app's dark look.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  std::string data_dir = profile_dir(g_get_user_data_dir());
  std::string cache_dir = profile_dir(g_get_user_cache_dir());
  auto data = adopt(compat::new_data_manager(data_dir.c_str(), cache_dir.c_str()));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!context_) return Result<void>::fail("the web view could not be created");

  // Everything a page may reach exists before the first window does.
  register_app_scheme(context_.get());
  register_ipc_scheme(context_.get(), bridge_);
  register_preview_scheme(context_.get(), preview_);
  content_ = new_content_manager();
  // 2D canvases are drawn on the CPU: the editor reads every canvas back
  // (JPEG pages and thumbnails), and without a GPU an accelerated canvas
  // goes through software GL, several times slower.
  settings_ = adopt(webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "enable-2d-canvas-acceleration", FALSE,
      nullptr));
  // Without a GPU, compositing goes through software GL too: a PDF import
  // then takes about twice as long, for no smoother page turns.
  if (!has_usable_gpu("/dev/dri", g_getenv("LIBGL_ALWAYS_SOFTWARE"))) {
    webkit_settings_set_hardware_acceleration_policy(settings_.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  set_default_window_icons();
  WebViewSetup setup{context_.get(), content_.get(), settings_.get()};
  for (const config::WindowSpec& row : config::windows()) {
    ShellWindow* window = create_shell_window(row, setup);
    if (!window || !window->view) {
      return Result<void>::fail("the window \"" + std::string(row.label) + "\" could not be created");
    }
    window->call_bytes = BodyBudget(options_.window_call_bytes);
    windows_->add(window);
    gtk_application_add_window(application, window->window);
    attach_file_choosers(*window, open_dialogs_, options_.answer_chooser);
    attach_drop_handling(*window);
    attach_crash_handling(*window);
    if (window->label == config::main_label) {
      attach_close_confirmation(*window);
      g_signal_connect(window->window, "notify::visible", G_CALLBACK(on_main_visible), this);
      g_signal_connect(window->view, "load-changed", G_CALLBACK(on_main_load), this);
    }
  }
  fallback_ = std::make_unique<FallbackTimer>(windows_, options_.fallback_delay);
  return Result<void>::ok();
}

void ShellApp::shutdown() {
  // The timer may still be asleep; it is woken and joined at once.
  fallback_.reset();
  // A book being written is finished before the program ends; a dialog still
  // open can no longer be answered.
  if (gtk_save_dialog_) gtk_save_dialog_->close_all();
  saves_.wait_until_idle();
}

void ShellApp::present() {
  if (!editor_shown_) return;  // start-up shows it
  if (GtkWindow* main = main_window()) gtk_window_present(main);
}

void ShellApp::open_paths(std::vector<std::string> paths) {
  waiting_paths_.insert(waiting_paths_.end(), paths.begin(), paths.end());
  if (editor_ready()) deliver_waiting_paths();
}

// The editor takes files once its window is shown (by its start-up signal,
// or the fallback) and its page has loaded: on a slow start the fallback can
// show the window before the page has even begun to load.
void ShellApp::on_main_visible(GObject* window, GParamSpec*, gpointer self) {
  auto* shell = static_cast<ShellApp*>(self);
  if (shell->editor_shown_ || !gtk_widget_get_visible(GTK_WIDGET(window))) return;
  shell->editor_shown_ = true;
  if (shell->editor_ready()) shell->deliver_waiting_paths();
}

void ShellApp::on_main_load(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* shell = static_cast<ShellApp*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) shell->editor_loaded_ = false;
  if (event != WEBKIT_LOAD_FINISHED) return;
  shell->editor_loaded_ = true;
  if (shell->editor_ready()) shell->deliver_waiting_paths();
}

void ShellApp::deliver_waiting_paths() {
  ShellWindow* main = windows_->find(config::main_label);
  if (!main || waiting_paths_.empty()) return;
  deliver_opened_paths(main->view, std::exchange(waiting_paths_, {}));
  gtk_window_present(main->window);
}

}  // namespace vellumo::shell
