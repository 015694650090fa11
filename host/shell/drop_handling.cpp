#include "drop_handling.hpp"

#include <deque>
#include <string>
#include <vector>

#include "compat.hpp"
#include "events.hpp"
#include "gtk_app.hpp"

namespace vellumo::shell {
namespace {

// One hidden input of the bridge: a run of files, or one folder.
struct Group {
  bool folder = false;
  std::vector<std::string> paths;
};

struct DropState {
  ShellApp* app = nullptr;
  GdkDragContext* dropping = nullptr;  // a drop is waiting for its data
  GdkDragContext* data_context = nullptr;
  std::vector<std::string> uris;       // of data_context
  bool running = false;
  std::deque<std::vector<Group>> queue;
  std::vector<Group> current;
  std::size_t next = 0;
};

DropState& state_of(WebKitWebView* view) {
  return *static_cast<DropState*>(g_object_get_data(G_OBJECT(view), "vellumo-drop"));
}

std::vector<Group> groups_of(const std::vector<std::string>& uris) {
  std::vector<Group> groups;
  for (const std::string& uri : uris) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!path) continue;  // not a local file, e.g. a link dragged from a browser
    bool folder = g_file_test(path, G_FILE_TEST_IS_DIR);
    if (folder || groups.empty() || groups.back().folder) groups.push_back(Group{folder, {}});
    groups.back().paths.emplace_back(path);
    g_free(path);
  }
  return groups;
}

void step(WebKitWebView* view);

void finish(WebKitWebView* view) {
  DropState& state = state_of(view);
  state.running = false;
  state.current.clear();
  if (ShellWindow* window = state.app->windows().find(view)) window->chooser_answers.clear();
  if (!state.queue.empty()) {
    state.current = std::move(state.queue.front());
    state.queue.pop_front();
    state.next = 0;
    state.running = true;
    step(view);
    return;
  }
  g_object_unref(view);
}

void stepped(GObject* object, GAsyncResult* result, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(object);
  GError* error = nullptr;
  JSCValue* value = compat::call_js_finish(view, result, &error);
  if (value) g_object_unref(value);
  if (error) {
    emit_event("drop-failed", {{"error", error->message}});
    g_error_free(error);
    state_of(view).next = state_of(view).current.size() + 1;  // give up on this drop
  }
  step(view);
}

// Opens the bridge's hidden inputs one after another (each call from the host
// counts as a user gesture, which a file input needs), then lets it deliver.
void step(WebKitWebView* view) {
  DropState& state = state_of(view);
  ShellWindow* window = state.app->windows().find(view);
  if (!window || state.next > state.current.size()) return finish(view);
  if (state.next == state.current.size()) {
    state.next += 1;
    emit_event("drop", {{"label", window->label}, {"groups", state.current.size()}});
    compat::call_js(view, "return window.__VELLUMO_SHELL__.deliver();", stepped, nullptr);
    return;
  }
  Group& group = state.current[state.next++];
  window->chooser_answers.push_back(group.paths);
  compat::call_js(view,
                  group.folder ? "return await window.__VELLUMO_SHELL__.pick(true);"
                               : "return await window.__VELLUMO_SHELL__.pick(false);",
                  stepped, nullptr);
}

void start(WebKitWebView* view, const std::vector<std::string>& uris) {
  DropState& state = state_of(view);
  std::vector<Group> groups = groups_of(uris);
  if (groups.empty()) return;
  if (state.running) {
    state.queue.push_back(std::move(groups));
    return;
  }
  state.running = true;
  state.current = std::move(groups);
  state.next = 0;
  g_object_ref(view);
  step(view);
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                      GtkSelectionData* data, guint, guint, gpointer) {
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  DropState& state = state_of(WEBKIT_WEB_VIEW(widget));
  state.data_context = context;
  state.uris.assign(uris, uris + g_strv_length(uris));
  g_strfreev(uris);
  if (state.dropping == context) {
    state.dropping = nullptr;
    start(WEBKIT_WEB_VIEW(widget), state.uris);
  }
}

// WebKit asks for the drag's data while it moves over the page, so usually
// the URIs are already here when the drop comes; otherwise they follow.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint, gpointer) {
  DropState& state = state_of(WEBKIT_WEB_VIEW(widget));
  if (state.data_context == context && !state.uris.empty()) {
    start(WEBKIT_WEB_VIEW(widget), state.uris);
  } else {
    state.dropping = context;
  }
  return FALSE;  // WebKit still runs the page's own drop handling
}

}  // namespace

void attach_drop_handling(ShellWindow& window, ShellApp& app) {
  if (window.row->shell_file_drop) {
    // The shell takes drops on this window itself and has no use for them.
    gtk_drag_dest_unset(GTK_WIDGET(window.view));
    return;
  }
  auto* state = new DropState;
  state->app = &app;
  g_object_set_data_full(G_OBJECT(window.view), "vellumo-drop", state,
                         [](gpointer data) { delete static_cast<DropState*>(data); });
  g_signal_connect(window.view, "drag-data-received", G_CALLBACK(on_data_received), nullptr);
  g_signal_connect(window.view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
}

}  // namespace vellumo::shell
