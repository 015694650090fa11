/*
 * Opens a URL with the desktop's default handler, asynchronously, and reports the outcome through
 * the caller's callback. The callback is moved to the heap and passed to GIO as user data; the
 * completion handler takes it back and frees it after calling it.
 */
#include "url_opener.hpp"

#include <gio/gio.h>

#include "glib_handle.hpp"

namespace vellumo::shell {
namespace {

class SystemUrlOpener final : public UrlOpener {
 public:
  void open(GtkWindow* parent, const std::string& url, OpenDone done) override {
    // The launch context comes from the parent window's display, so the handler is started on that
    // display.
    auto context = adopt(gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(parent))));
    g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr, launched,
                                            new OpenDone(std::move(done)));
  }

 private:
  static void launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<OpenDone> done(static_cast<OpenDone*>(data));
    ErrorHandle error;
    // On failure the GError's message is appended to the text the page receives.
    if (g_app_info_launch_default_for_uri_finish(result, error.out_ptr())) {
      (*done)(Result<void>::ok());
    } else {
      (*done)(Result<void>::fail(std::string("could not open the address: ") + error.message()));
    }
  }
};

}  // namespace

std::shared_ptr<UrlOpener> system_url_opener() { return std::make_shared<SystemUrlOpener>(); }

}  // namespace vellumo::shell
