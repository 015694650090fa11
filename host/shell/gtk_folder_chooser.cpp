#include "gtk_folder_chooser.hpp"

#include <utility>
#include <vector>

#include "compat.hpp"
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

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* node = names; node; node = node->next) paths.emplace_back(static_cast<char*>(node->data));
    g_slist_free_full(names, g_free);
  }
  // Given a folder, WebKit hands the page every file inside it, each with its
  // webkitRelativePath.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request);
  } else {
    select(request, paths);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

void show_dialog(ShellWindow& window, WebKitFileChooserRequest* request, bool folder) {
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  const char* title = folder ? "Add Folder" : multiple ? "Select Files" : "Select File";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title, window.window,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      folder ? "_Add" : "_Select", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!folder) {
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    // The input's accept list, as WebKit's own dialog would apply it.
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
      gtk_file_chooser_set_filter(chooser, filter);
    }
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

struct Pending {
  ShellApp* app;
  WebKitFileChooserRequest* request;  // owned reference
};

// Whether the page wished for a folder: the wish is kept in the page, so it
// is always set before the chooser it is meant for opens.
void wish_known(GObject* object, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  JSCValue* value = compat::call_js_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
  bool folder = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  // The window may have closed meanwhile.
  ShellWindow* found = pending->app->windows().find(WEBKIT_WEB_VIEW(object));
  if (!found) {
    webkit_file_chooser_request_cancel(pending->request);
    g_object_unref(pending->request);
    delete pending;
    return;
  }
  ShellWindow& window = *found;
  emit_event("file-chooser",
             {{"label", window.label},
              {"folder", folder},
              {"multiple", bool(webkit_file_chooser_request_get_select_multiple(pending->request))}});
  const auto& answer = pending->app->options().answer_chooser;
  if (!answer || !answer(pending->request, window, folder)) {
    show_dialog(window, pending->request, folder);
  }
  g_object_unref(pending->request);
  delete pending;
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  auto* context = static_cast<Context*>(data);
  ShellWindow& window = *context->window;
  if (!window.chooser_answers.empty()) {
    std::vector<std::string> paths = std::move(window.chooser_answers.front());
    window.chooser_answers.pop_front();
    select(request, paths);
    return TRUE;
  }
  auto* pending = new Pending{context->app, WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))};
  compat::call_js(view,
                  "return window.__VELLUMO_SHELL__ ? window.__VELLUMO_SHELL__.takeFolderWish() : false;",
                  wish_known, pending);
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
