/*
 * Builds one top-level GtkWindow holding a WebKitWebView for a row of the window table: title,
 * size, decoration, focus and minimum-size hints, the row's background colour on both window and
 * view, and the row's page loaded from the app origin. Handlers report visibility changes and load
 * phases as events, and drop a window's unfinished uploads when a new document commits. The
 * ShellWindow record and the table row are reached by pointer from these handlers, so both must
 * live as long as the window.
 */
#include "gtk_window.hpp"

#include <cstdio>

#include "events.hpp"
#include "glib_handle.hpp"
#include "protocol.hpp"
#include "web_view_policy.hpp"

namespace vellumo::shell {
namespace {

GdkRGBA to_rgba(config::Rgb colour) {
  // Channels go from 0–255 to 0–1, so 51 becomes 0.2; the colour is always opaque.
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

// The window's own background shows before the web view has painted, so it
// gets the pages' colour too.
void paint_background(GtkWindow* window, config::Rgb colour) {
  char css[96];
  // A colour of (30, 30, 46) gives "#1e1e2e", so the rule is well under the 96-byte buffer.
  std::snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", colour.red,
                colour.green, colour.blue);
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  // Application priority wins over the theme's window background; the style context keeps its own
  // reference to the provider.
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// GTK has no switches for "can be maximised" or "can be minimised"; the
// window manager learns them from the functions hint once the window exists.
void on_realize(GtkWidget* widget, gpointer data) {
  const auto* row = static_cast<const config::WindowSpec*>(data);
  int excluded = 0;
  if (!row->resizable) excluded |= GDK_FUNC_RESIZE;
  if (!row->maximizable) excluded |= GDK_FUNC_MAXIMIZE;
  if (!row->minimizable) excluded |= GDK_FUNC_MINIMIZE;
  if (!row->closable) excluded |= GDK_FUNC_CLOSE;
  if (excluded != 0) {
    // With GDK_FUNC_ALL set, GDK reads the other bits as functions to remove, so a row that is
    // only non-maximisable keeps resize, minimise and close.
    gdk_window_set_functions(gtk_widget_get_window(widget),
                             static_cast<GdkWMFunction>(GDK_FUNC_ALL | excluded));
  }
}

void on_visible(GObject* object, GParamSpec*, gpointer data) {
  auto* shell = static_cast<ShellWindow*>(data);
  emit_event(gtk_widget_get_visible(GTK_WIDGET(object)) ? "window-shown" : "window-hidden",
             {{"label", shell->label}});
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<ShellWindow*>(data);
  // Indexed by the event, following the order of WebKit's load events.
  static constexpr const char* names[] = {"started", "redirected", "committed", "finished"};
  if (event == WEBKIT_LOAD_COMMITTED) {
    // Pieces of an upload the old document never finished are of no use.
    shell->uploads.clear();
  }
  emit_event("load", {{"label", shell->label},
                      {"phase", names[event]},
                      {"uri", webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : ""}});
}

}  // namespace

// A row whose page is "splash.html" loads app_origin followed by "/splash.html".
std::string page_uri(const config::WindowSpec& row) {
  return std::string(protocol::app_origin) + "/" + std::string(row.page);
}

ShellWindow* create_shell_window(const config::WindowSpec& row, const WebViewSetup& setup) {
  // Handed to the caller; the signal handlers below keep a raw pointer to it, so it must live as
  // long as the window and view.
  auto* shell = new ShellWindow;
  shell->row = &row;
  shell->label = std::string(row.label);

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  shell->window = window;
  gtk_window_set_title(window, std::string(row.title).c_str());
  gtk_window_set_default_size(window, row.inner_size.width, row.inner_size.height);
  gtk_window_set_decorated(window, row.decorated);
  gtk_window_set_resizable(window, row.resizable);
  gtk_window_set_focus_on_map(window, row.focus_on_create);
  gtk_window_set_accept_focus(window, TRUE);
  if (row.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (row.min_size) {
    GdkGeometry hints{};
    hints.min_width = row.min_size->width;
    hints.min_height = row.min_size->height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  paint_background(window, row.background);
  // The row is only read; the cast is needed only because signal data is a non-const pointer.
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), const_cast<config::WindowSpec*>(&row));
  g_signal_connect(window, "notify::visible", G_CALLBACK(on_visible), shell);

  shell->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context,
                                             "user-content-manager", setup.content, "settings",
                                             setup.settings, nullptr));
  GdkRGBA background = to_rgba(row.background);
  webkit_web_view_set_background_color(shell->view, &background);
  apply_web_view_policy(shell->view, row);
  g_signal_connect(shell->view, "load-changed", G_CALLBACK(on_load_changed), shell);
  if (!row.resizable) {
    // A non-resizable GTK window takes its child's size request, so the view
    // asks for the table's size.
    gtk_widget_set_size_request(GTK_WIDGET(shell->view), row.inner_size.width,
                                row.inner_size.height);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell->view));
  gtk_widget_show(GTK_WIDGET(shell->view));

  // Loading starts before the window is shown, so a visible window shows its background colour
  // until the page paints.
  webkit_web_view_load_uri(shell->view, page_uri(row).c_str());
  emit_event("window-created", {{"label", shell->label}});
  // A hidden row stays hidden here; showing it later raises "window-shown" through on_visible.
  if (row.visible) gtk_widget_show(GTK_WIDGET(window));
  return shell;
}

}  // namespace vellumo::shell
