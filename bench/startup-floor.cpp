// The floor for the host's start-up: the least a GTK + WebKitGTK program does
// to paint one static page in an 800 x 500 window. Prints the page's first
// contentful paint as epoch milliseconds ({"paint": ...}) and exits.
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// One heading on a dark background, given inline so that no file or network load comes before the
// paint.
const char* page =
    "<!doctype html><html style='background:#101014;color:#f4f4f7'><body>"
    "<h1 style='font:34px system-ui'>Vellumo</h1></body></html>";

void poll(WebKitWebView* view);

// Ends one poll. A number means the paint entry exists, so its time is printed and flushed before
// the main loop quits. A null value, or a failed evaluation, schedules another poll 10 ms later.
void polled(GObject* object, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
  if (value && jsc_value_is_number(value)) {
    std::printf("{\"paint\": %.1f}\n", jsc_value_to_double(value));
    std::fflush(stdout);
    gtk_main_quit();
  } else {
    // Returning G_SOURCE_REMOVE makes each timeout fire once; the next one is added only by the
    // next poll that finds no paint, so at most one poll is pending.
    g_timeout_add(10, [](gpointer view) -> gboolean {
      poll(WEBKIT_WEB_VIEW(view));
      return G_SOURCE_REMOVE;
    }, object);
  }
  if (value) g_object_unref(value);
}

void poll(WebKitWebView* view) {
  // The script returns timeOrigin plus the entry's startTime, an absolute epoch time in
  // milliseconds, or null while there is no first-contentful-paint entry yet.
  webkit_web_view_call_async_javascript_function(
      view,
      "const paint = performance.getEntriesByName('first-contentful-paint')[0];"
      "return paint ? performance.timeOrigin + paint.startTime : null;",
      -1, nullptr, nullptr, nullptr, nullptr, polled, nullptr);
}

// Polling starts only when loading has finished; earlier load events are ignored.
void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) poll(view);
}

}  // namespace

int main() {
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 500);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
