#include "file_choosers.hpp"

#include <memory>
#include <utility>

#include "compat.hpp"
#include "drop_handling.hpp"
#include "events.hpp"
#include "glib_handle.hpp"
#include "protocol.hpp"

namespace vellumo::shell {
namespace {

struct Context {
  std::string label;
  OpenDialogs& dialogs;
  ChooserHook hook;
};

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
    context.dialogs.show(GTK_WINDOW(top), pending->request.get(), folder);
  }
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  if (auto dropped = take_drop_answer(view)) {
    select_paths(request, *dropped);
    return TRUE;
  }
  auto* pending = new Pending{static_cast<Context*>(data), retain(request)};
  g_object_ref(view);  // released in wish_known()
  // A page without the bridge wishes for nothing: its call fails, which reads as no wish.
  compat::call_js(view, protocol::shell_call(protocol::shell_take_folder_wish).c_str(), wish_known, pending);
  return TRUE;
}

}  // namespace

void attach_file_choosers(ShellWindow& window, OpenDialogs& dialogs, ChooserHook hook) {
  g_signal_connect_data(window.view, "run-file-chooser", G_CALLBACK(on_run_file_chooser),
                        new Context{window.label, dialogs, std::move(hook)},
                        [](gpointer data, GClosure*) { delete static_cast<Context*>(data); }, GConnectFlags(0));
}

}  // namespace vellumo::shell
