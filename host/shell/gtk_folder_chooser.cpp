#include "gtk_folder_chooser.hpp"

#include <utility>
#include <vector>

#include "events.hpp"
#include "gtk_app.hpp"

namespace vellumo::shell {
namespace {

struct Context {
  ShellWindow* window;
  ShellApp* app;
};

void select(WebKitFileChooserRequest* request, const std::vector<std::string>& paths) {
  std::vector<const char*> list;
  for (const std::string& path : paths) list.push_back(path.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
}

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  gchar* folder = response == GTK_RESPONSE_ACCEPT
                      ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                      : nullptr;
  if (folder) {
    // Given a folder, WebKit hands the page every file inside it, each with
    // its webkitRelativePath.
    select(request, {folder});
    g_free(folder);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

// WebKitGTK's own dialog cannot pick a folder for a webkitdirectory input.
void ask_for_folder(ShellWindow& window, WebKitFileChooserRequest* request) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Add Folder", window.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Add", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_folder_response), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  auto* context = static_cast<Context*>(data);
  ShellWindow& window = *context->window;
  if (!window.chooser_answers.empty()) {
    std::vector<std::string> paths = std::move(window.chooser_answers.front());
    window.chooser_answers.pop_front();
    select(request, paths);
    return TRUE;
  }
  bool folder = std::exchange(window.expect_folder_choice, false);
  emit_event("file-chooser", {{"label", window.label},
                              {"folder", folder},
                              {"multiple", bool(webkit_file_chooser_request_get_select_multiple(request))}});
  const auto& answer = context->app->options().answer_chooser;
  if (answer && answer(request, window, folder)) return TRUE;
  if (!folder) return FALSE;
  ask_for_folder(window, request);
  return TRUE;
}

}  // namespace

void attach_file_choosers(ShellWindow& window, ShellApp& app) {
  g_signal_connect_data(window.view, "run-file-chooser", G_CALLBACK(on_run_file_chooser),
                        new Context{&window, &app},
                        [](gpointer data, GClosure*) { delete static_cast<Context*>(data); },
                        GConnectFlags(0));
}

}  // namespace vellumo::shell
