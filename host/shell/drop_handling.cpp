#include "drop_handling.hpp"

#include <deque>
#include <string>
#include <vector>

#include "compat.hpp"
#include "drop_tracker.hpp"
#include "events.hpp"
#include "glib_handle.hpp"
#include "protocol.hpp"

namespace vellumo::shell {
namespace {

// One hidden input of the bridge: a run of files, or one folder.
struct Group {
  bool folder = false;
  std::vector<std::string> paths;
};

struct Drop {
  unsigned id = 0;  // the page delivers each id once
  std::vector<Group> groups;
  bool opened = false;  // named on the command line rather than dropped
  // The id of the first drop of the launch that named these files, so the
  // page can tell one launch's arguments from the next launch's; 0 for a drop.
  unsigned hand_over = 0;
};

// Lives as long as the web view (its object data).
struct DropState {
  std::string label;
  DropTracker tracker;
  GObjectHandle<GdkDragContext> drag;  // held, so a new drag never has its address
  DragSerial serial = 0;
  unsigned next_id = 0;
  std::deque<Drop> queue;  // drops waiting for the one being delivered
  bool running = false;
  Drop current;
  std::size_t next_group = 0;
  // The paths for the hidden input the bridge is opening right now.
  std::optional<std::vector<std::string>> pick_answer;
};

DropState* state_of(WebKitWebView* view) {
  return static_cast<DropState*>(g_object_get_data(G_OBJECT(view), "vellumo-drop"));
}

std::vector<Group> groups_of(const std::vector<std::string>& paths) {
  std::vector<Group> groups;
  for (const std::string& path : paths) {
    const bool folder = g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
    if (folder || groups.empty() || groups.back().folder) groups.push_back(Group{folder, {}});
    groups.back().paths.push_back(path);
  }
  return groups;
}

std::vector<std::string> local_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    TextHandle path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (!path) continue;  // not a local file, e.g. a link dragged from a browser
    paths.emplace_back(path.get());
  }
  return paths;
}

void step(WebKitWebView* view);

void start_next(WebKitWebView* view) {
  DropState& state = *state_of(view);
  state.running = false;
  state.pick_answer.reset();
  if (state.queue.empty()) return;
  state.current = std::move(state.queue.front());
  state.queue.pop_front();
  state.next_group = 0;
  state.running = true;
  step(view);
}

void stepped(GObject* object, GAsyncResult* result, gpointer) {
  auto view = adopt(WEBKIT_WEB_VIEW(object));  // the reference taken for the call
  ErrorHandle error;
  adopt(compat::call_js_finish(view.get(), result, error.out_ptr()));
  DropState* state = state_of(view.get());
  if (!state) return;
  // Whatever the page did with it, an answer is never kept for a later chooser.
  state->pick_answer.reset();
  if (error) {
    emit_event("drop-failed", {{"label", state->label}, {"error", error.message()}});
    // The page forgets what it collected for this drop; the next drop starts clean.
    const std::string discard = protocol::shell_call(protocol::shell_discard, std::to_string(state->current.id));
    compat::call_js(view.get(), discard.c_str(), nullptr, nullptr);
    return start_next(view.get());
  }
  step(view.get());
}

void call_step(WebKitWebView* view, const std::string& body) {
  g_object_ref(view);  // released in stepped()
  compat::call_js(view, body.c_str(), stepped, nullptr);
}

// Opens the bridge's hidden inputs one after another (each call from the host
// counts as a user gesture, which a file input needs), then lets it deliver.
void step(WebKitWebView* view) {
  DropState& state = *state_of(view);
  const std::string id = std::to_string(state.current.id);
  if (state.next_group > state.current.groups.size()) return start_next(view);
  if (state.next_group == state.current.groups.size()) {
    state.next_group += 1;
    emit_event("drop", {{"label", state.label},
                        {"id", state.current.id},
                        {"groups", state.current.groups.size()},
                        {"opened", state.current.opened}});
    const char* opened = state.current.opened ? "true" : "false";
    const std::string hand_over = std::to_string(state.current.hand_over);
    return call_step(view, protocol::shell_call(protocol::shell_deliver, id + ", " + opened + ", " + hand_over));
  }
  const Group& group = state.current.groups[state.next_group++];
  state.pick_answer = group.paths;
  call_step(view, protocol::shell_call(protocol::shell_pick, id + (group.folder ? ", true" : ", false")));
}

void enqueue(WebKitWebView* view, std::vector<Group> groups, bool opened = false, unsigned hand_over = 0) {
  DropState& state = *state_of(view);
  if (groups.empty()) return;
  state.queue.push_back(Drop{++state.next_id, std::move(groups), opened, hand_over});
  // A drop during a running delivery waits for it: the page gets one event
  // per drop, in the order of the drops.
  if (!state.running) start_next(view);
}

DragSerial serial_for(DropState& state, GdkDragContext* context) {
  if (state.drag.get() != context) {
    state.drag = retain(context);
    ++state.serial;
  }
  return state.serial;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                      guint, gpointer) {
  DropState& state = *state_of(WEBKIT_WEB_VIEW(widget));
  GHandle<gchar*> uris(gtk_selection_data_get_uris(data));
  DropTracker::Uris list;
  if (uris) list.assign(uris.get(), uris.get() + g_strv_length(uris.get()));
  if (auto dropped = state.tracker.data_received(serial_for(state, context), std::move(list))) {
    enqueue(WEBKIT_WEB_VIEW(widget), groups_of(local_paths(*dropped)));
  }
}

// WebKit asks for the drag's data while it moves over the page, so usually
// the URIs are already here when the drop comes; otherwise they follow.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint, gpointer) {
  DropState& state = *state_of(WEBKIT_WEB_VIEW(widget));
  if (auto dropped = state.tracker.dropped(serial_for(state, context))) {
    enqueue(WEBKIT_WEB_VIEW(widget), groups_of(local_paths(*dropped)));
  }
  return FALSE;  // WebKit still runs the page's own drop handling
}

void on_load_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new document knows nothing of the old one's drops.
  DropState& state = *state_of(view);
  state.queue.clear();
  state.pick_answer.reset();
  // A delivery under way ends at its next step.
  state.current.groups.clear();
  state.next_group = 1;
}

}  // namespace

void attach_drop_handling(ShellWindow& window) {
  if (window.row->shell_file_drop) {
    // The shell takes drops on this window itself and has no use for them.
    gtk_drag_dest_unset(GTK_WIDGET(window.view));
    return;
  }
  auto* state = new DropState;
  state->label = window.label;
  g_object_set_data_full(G_OBJECT(window.view), "vellumo-drop", state,
                         [](gpointer data) { delete static_cast<DropState*>(data); });
  g_signal_connect(window.view, "drag-data-received", G_CALLBACK(on_data_received), nullptr);
  g_signal_connect(window.view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_committed), nullptr);
}

void deliver_opened_paths(WebKitWebView* view, const std::vector<std::string>& paths) {
  DropState* state = state_of(view);
  if (!state) return;
  const unsigned hand_over = state->next_id + 1;
  // Each argument is a batch of its own, so the book keeps the order given.
  for (const std::string& path : paths) enqueue(view, groups_of({path}), true, hand_over);
}

std::optional<std::vector<std::string>> take_drop_answer(WebKitWebView* view) {
  DropState* state = state_of(view);
  if (!state || !state->pick_answer) return std::nullopt;
  return std::exchange(state->pick_answer, std::nullopt);
}

}  // namespace vellumo::shell
