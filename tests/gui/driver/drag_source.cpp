// A tiny drag source for the drop tests: a window whose button drags the
// text/uri-list of the paths given as arguments. Moved by xdotool.
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace {

// Filled in main before gtk_main starts; on_drag_data_get only reads it.
std::vector<std::string> uris;

// Builds the null-terminated array gtk_selection_data_set_uris expects; the pointers borrow the
// strings in uris, so uris must not change during a drag.
void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> list;
  for (auto& uri : uris) list.push_back(uri.data());
  list.push_back(nullptr);
  gtk_selection_data_set_uris(data, list.data());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    // Paths g_filename_to_uri cannot convert, such as relative ones, are skipped; the std::string
    // copies the URI, so the GLib buffer is freed right after.
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    if (uri) uris.emplace_back(uri);
    g_free(uri);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "vellumo-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  // A fixed spot at the top-left corner keeps the button at known screen coordinates.
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* button = gtk_button_new_with_label("drag");
  GtkTargetEntry target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
  gtk_container_add(GTK_CONTAINER(window), button);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
