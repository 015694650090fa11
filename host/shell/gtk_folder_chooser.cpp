#include "gtk_folder_chooser.hpp"

#include <utility>
#include <vector>

#include "compat.hpp"
#include "drop_handling.hpp"
#include "events.hpp"
#include "glib_handle.hpp"
#include "protocol.hpp"

namespace vellumo::shell {
namespace {

struct Context {
  std::string label;
  ChooserHook hook;
};

void select(WebKitFileChooserRequest* request, const std::vector<std::string>& paths) {
  std::vector<const char*> list;
  for (const std::string& path : paths) list.push_back(path.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto request = adopt(static_cast<WebKitFileChooserRequest*>(data));
  auto owned_dialog = adopt(dialog);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* node = names; node; node = node->next) paths.emplace_back(static_cast<char*>(node->data));
    g_slist_free_full(names, g_free);
  }
  // Given a folder, WebKit hands the page every file inside it, each with its
  // webkitRelativePath.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request.get());
  } else {
    select(request.get(), paths);
  }
}

void show_dialog(GtkWindow* parent, WebKitFileChooserRequest* request, bool folder) {
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  const char* title = folder ? "Add Folder" : multiple ? "Select Files" : "Select File";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title, parent, folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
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
  const Context* context;
  GObjectHandle<WebKitFileChooserRequest> request;
};

// Whether the page wished for a folder: the wish is kept in the page, so it
// is always set before the chooser it is meant for opens.
void wish_known(GObject* object, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  auto view = adopt(WEBKIT_WEB_VIEW(object));  // the reference taken for the call
  auto value = adopt(compat::call_js_finish(view.get(), result, nullptr));
  const bool folder = value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
  // The window may have closed meanwhile.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
  if (!GTK_IS_WINDOW(top) || !gtk_widget_get_realized(top)) {
    webkit_file_chooser_request_cancel(pending->request.get());
    return;
  }
  const Context& context = *pending->context;
  emit_event("file-chooser",
             {{"label", context.label},
              {"folder", folder},
              {"multiple", bool(webkit_file_chooser_request_get_select_multiple(pending->request.get()))}});
  if (!context.hook || !context.hook(pending->request.get(), context.label, folder)) {
    show_dialog(GTK_WINDOW(top), pending->request.get(), folder);
  }
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  if (auto dropped = take_drop_answer(view)) {
    select(request, *dropped);
    return TRUE;
  }
  auto* pending = new Pending{static_cast<Context*>(data), retain(request)};
  g_object_ref(view);  // released in wish_known()
  // A page without the bridge wishes for nothing: its call fails, which reads as no wish.
  compat::call_js(view, protocol::shell_call(protocol::shell_take_folder_wish).c_str(), wish_known, pending);
  return TRUE;
}

}  // namespace

void attach_file_choosers(ShellWindow& window, ChooserHook hook) {
  g_signal_connect_data(window.view, "run-file-chooser", G_CALLBACK(on_run_file_chooser),
                        new Context{window.label, std::move(hook)},
                        [](gpointer data, GClosure*) { delete static_cast<Context*>(data); }, GConnectFlags(0));
}

}  // namespace vellumo::shell
