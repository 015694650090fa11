#include "gtk_icon.hpp"

#include <gtk/gtk.h>

#include "served_files.hpp"

namespace vellumo::shell {
namespace {

// 16 px is the title-bar size; window managers pick larger ones for task
// switchers and docks.
constexpr const char* icon_paths[] = {"/favicon-16.png", "/favicon-32.png", "/favicon-48.png",
                                      "/favicon-192.png"};

GdkPixbuf* load_icon(const char* path) {
  Result<ServedResponse> response = serve(served_files(), path);
  if (!response || response.value().path != path) return nullptr;
  const Bytes& png = response.value().body;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void set_default_window_icons() {
  GList* icons = nullptr;
  for (const char* path : icon_paths) {
    if (GdkPixbuf* icon = load_icon(path)) icons = g_list_append(icons, icon);
  }
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace vellumo::shell
