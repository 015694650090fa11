#include "application.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "config.hpp"
#include "glib_handle.hpp"
#include "ui_thread.hpp"

namespace vellumo::shell {
namespace {

struct Running {
  ShellOptions options;
  LaunchOptions launch;
  std::optional<ShellApp> shell;
  int status = 0;
};

// The shell starts with the first activation or opening, in the primary
// instance only.
ShellApp* shell_of(GApplication* application, Running& running) {
  if (running.shell) return &*running.shell;
  running.shell.emplace(std::move(running.options));
  if (auto started = running.shell->start(GTK_APPLICATION(application)); !started) {
    std::fprintf(stderr, "Vellumo cannot start: %s.\n", started.error().c_str());
    running.status = 1;
    running.shell.reset();
    g_application_quit(application);
    return nullptr;
  }
  if (running.launch.started) running.launch.started(*running.shell);
  return &*running.shell;
}

gint on_local_options(GApplication*, GVariantDict* options, gpointer) {
  if (g_variant_dict_contains(options, "version")) {
    std::printf("%s %s\n", std::string(config::product_name).c_str(), std::string(config::version).c_str());
    return 0;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("Vellumo cannot start: no display is available.\n", stderr);
    return 1;
  }
  return -1;  // go on: register, then handle the command line here or in the first instance
}

void on_activate(GApplication* application, gpointer data) {
  if (ShellApp* shell = shell_of(application, *static_cast<Running*>(data))) shell->present();
}

void on_open(GApplication* application, GFile** files, gint count, const gchar*, gpointer data) {
  ShellApp* shell = shell_of(application, *static_cast<Running*>(data));
  if (!shell) return;
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    TextHandle path(g_file_get_path(files[i]));
    if (!path) continue;  // not a local file
    paths.emplace_back(path.get());
  }
  shell->open_paths(std::move(paths));
}

// Runs in the first instance for its own command line and for every later
// launch's, which waits for the answer: messages go to the terminal of the
// launch that named the files, and that launch's exit status says whether
// they all exist. Missing files are still handed to the editor, which says
// what it could not read, as for a drop.
gint on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer data) {
  ShellApp* shell = shell_of(application, *static_cast<Running*>(data));
  if (!shell) return 1;
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> paths;
  bool all_found = true;
  for (gint i = 1; i < argc; ++i) {
    auto file = adopt(g_application_command_line_create_file_for_arg(command_line, argv[i]));
    TextHandle path(g_file_get_path(file.get()));
    if (!path) {
      g_application_command_line_printerr(command_line, "vellumo: %s: Not a local file\n", argv[i]);
      all_found = false;
      continue;
    }
    if (!g_file_test(path.get(), G_FILE_TEST_EXISTS)) {
      g_application_command_line_printerr(command_line, "vellumo: %s: No such file or directory\n", argv[i]);
      all_found = false;
    }
    paths.emplace_back(path.get());
  }
  g_strfreev(argv);
  if (paths.empty()) {
    shell->present();
  } else {
    shell->open_paths(std::move(paths));
  }
  // The first instance goes on running whatever its files were.
  return all_found || !g_application_command_line_get_is_remote(command_line) ? 0 : 1;
}

}  // namespace

int run_application(int argc, char** argv, ShellOptions options, LaunchOptions launch) {
  // WM_CLASS ("vellumo", "Vellumo") on X11; the application id names the
  // windows on Wayland and matches the desktop entry.
  g_set_prgname("vellumo");
  g_set_application_name(std::string(config::product_name).c_str());
  gdk_set_program_class(std::string(config::product_name).c_str());
  mark_ui_thread();

  Running running{std::move(options), std::move(launch), std::nullopt, 0};
  // Opening stays for desktops that ask a running instance over D-Bus.
  const auto flags = GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN |
                                       (running.launch.single_instance ? 0 : G_APPLICATION_NON_UNIQUE));
  auto application = adopt(gtk_application_new(std::string(config::application_id).c_str(), flags));
  GApplication* app = G_APPLICATION(application.get());
  g_application_set_option_context_parameter_string(app, "[FILE|FOLDER…]");
  g_application_set_option_context_summary(
      app, "Turns page images (PNG, JPEG) and PDF documents into a page-turning flipbook.\n"
           "Files and folders given are imported into the editor as if dropped on it.");
  g_application_add_main_option(app, "version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Show the program's version and exit", nullptr);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_local_options), nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &running);
  g_signal_connect(app, "open", G_CALLBACK(on_open), &running);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &running);

  const int status = g_application_run(app, argc, argv);
  if (running.shell) running.shell->shutdown();
  return running.status != 0 ? running.status : status;
}

}  // namespace vellumo::shell
