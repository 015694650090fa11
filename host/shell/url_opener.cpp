#include "url_opener.hpp"

#include <gio/gio.h>

#include "config.hpp"
#include "url_allow_list.hpp"

namespace vellumo::shell {
namespace {

class SystemUrlOpener final : public UrlOpener {
 public:
  void open(GtkWindow* parent, const std::string& url, OpenDone done) override {
    GdkAppLaunchContext* context =
        gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(parent)));
    g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr,
                                            launched, new OpenDone(std::move(done)));
    g_object_unref(context);
  }

 private:
  static void launched(GObject*, GAsyncResult* result, gpointer data) {
    auto* done = static_cast<OpenDone*>(data);
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
      (*done)(std::nullopt);
    } else {
      (*done)(std::string("could not open the address: ") + error->message);
      g_error_free(error);
    }
    delete done;
  }
};

}  // namespace

std::shared_ptr<UrlOpener> system_url_opener() { return std::make_shared<SystemUrlOpener>(); }

Result<std::string> url_to_open(std::string_view label, const Json& args) {
  if (label != config::main_label) {
    return Result<std::string>::fail("opening addresses is not allowed from the window \"" +
                                     std::string(label) + "\"");
  }
  if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
    return Result<std::string>::fail("expected an object with the text field \"url\"");
  }
  if (args.contains("with") && !args["with"].is_null()) {
    return Result<std::string>::fail("opening with a chosen program is not supported");
  }
  std::string url = args["url"].get<std::string>();
  if (!url_allowed(url)) return Result<std::string>::fail("not allowed to open the address " + url);
  return Result<std::string>::ok(std::move(url));
}

}  // namespace vellumo::shell
