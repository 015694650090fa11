/*
 * Reads each served favicon size, decodes it as PNG into a pixbuf, and hands every icon that
 * decoded to GTK as the default icon list for windows created afterwards; sizes that are missing
 * or fail to decode are simply left out of the list.
 */
#include "gtk_icon.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "glib_handle.hpp"
#include "served_files.hpp"

namespace vellumo::shell {
namespace {

// 16 px is the title-bar size; window managers pick larger ones for task
// switchers and docks.
constexpr const char* icon_paths[] = {"/favicon-16.png", "/favicon-32.png", "/favicon-48.png",
                                      "/favicon-192.png"};

GObjectHandle<GdkPixbuf> load_icon(const char* path) {
  Result<ServedResponse> response = serve(served_files(), path);
  // A response for any path other than the one asked for counts as a missing icon.
  if (!response || response.value().path != path) return {};
  const Bytes& png = response.value().body;
  auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return {};
  if (gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
  }
  // The loader is closed on the failure path too, with its error ignored, since a bad icon is only
  // skipped.
  gdk_pixbuf_loader_close(loader.get(), nullptr);
  return {};
}

}  // namespace

void set_default_window_icons() {
  // The GList only borrows each pixbuf; `loaded` holds the references until GTK has been given the
  // list.
  std::vector<GObjectHandle<GdkPixbuf>> loaded;
  GHandle<GList> icons;
  for (const char* path : icon_paths) {
    if (auto icon = load_icon(path)) {
      icons = GHandle<GList>(g_list_append(icons.release(), icon.get()));
      loaded.push_back(std::move(icon));
    }
  }
  if (icons) gtk_window_set_default_icon_list(icons.get());
}

}  // namespace vellumo::shell
