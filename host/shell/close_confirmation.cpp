/*
 * Holds back a visible shell window's close while the page is asked whether it may close.
 * compat::call_js runs the close question with a cancellable, and answered() destroys the window
 * when closes_on accepts the answer. A per-window CloseState, kept as the window's object data,
 * records the call in flight and its timer. give_up_waiting cancels the call after
 * close_answer_wait. attach_close_confirmation must run before any delete-event, because state_of
 * assumes the data exists.
 */
#include "close_confirmation.hpp"

#include <string>

#include "close_request.hpp"
#include "compat.hpp"
#include "events.hpp"
#include "glib_handle.hpp"
#include "protocol.hpp"

namespace vellumo::shell {
namespace {

// Lives as long as the window (its object data).
struct CloseState {
  GObjectHandle<GCancellable> asking;  // while the page is being asked
  // Source id of the close_answer_wait timer, or 0 when none is pending; whoever removes the
  // source also zeroes it, so the destructor never removes it twice.
  guint timeout = 0;
  ~CloseState() {
    if (timeout) g_source_remove(timeout);
  }
};

CloseState& state_of(GtkWidget* window) {
  return *static_cast<CloseState*>(g_object_get_data(G_OBJECT(window), "vellumo-close"));
}

gboolean give_up_waiting(gpointer data) {
  CloseState& state = state_of(GTK_WIDGET(data));
  state.timeout = 0;
  // Cancelling makes the pending call finish with an error, so answered() still runs and reports
  // no answer.
  if (state.asking) g_cancellable_cancel(state.asking.get());
  return G_SOURCE_REMOVE;
}

struct Question {
  GObjectHandle<GtkWidget> window;
};

void answered(GObject* object, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  auto view = adopt(WEBKIT_WEB_VIEW(object));  // the reference taken for the call
  ErrorHandle error;
  std::optional<Json> answer;
  if (auto value = adopt(compat::call_js_finish(view.get(), result, error.out_ptr()))) {
    answer = jsc_value_is_boolean(value.get()) ? Json(bool(jsc_value_to_boolean(value.get()))) : Json(nullptr);
  }
  GtkWidget* window = question->window.get();
  if (!gtk_widget_get_realized(window)) return;  // gone meanwhile
  CloseState& state = state_of(window);
  state.asking.reset();
  if (state.timeout) {
    g_source_remove(state.timeout);
    state.timeout = 0;
  }
  const bool closes = closes_on(answer);
  emit_event("close-asked", {{"answer", answer ? *answer : Json("none")}, {"closes", closes}});
  if (closes) gtk_widget_destroy(window);
}

gboolean on_delete_event(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  // Before start-up the page has nothing to lose.
  if (!gtk_widget_get_visible(window)) return FALSE;
  CloseState& state = state_of(window);
  if (state.asking) return TRUE;  // a second click while the page answers
  state.asking = adopt(g_cancellable_new());
  state.timeout = g_timeout_add(static_cast<guint>(close_answer_wait.count()), give_up_waiting, window);
  g_object_ref(view);  // released in answered()
  // The Question holds its own window reference, so the widget stays a valid object until
  // answered() runs, even if the window is destroyed meanwhile.
  compat::call_js(view, protocol::close_question().c_str(), state.asking.get(), answered, new Question{retain(window)});
  return TRUE;
}

}  // namespace

void attach_close_confirmation(ShellWindow& window) {
  g_object_set_data_full(G_OBJECT(window.window), "vellumo-close", new CloseState,
                         [](gpointer data) { delete static_cast<CloseState*>(data); });
  g_signal_connect(window.window, "delete-event", G_CALLBACK(on_delete_event), window.view);
}

}  // namespace vellumo::shell
