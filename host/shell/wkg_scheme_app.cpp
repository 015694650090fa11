#include "wkg_scheme_app.hpp"

#include <string>

#include "config.hpp"
#include "served_files.hpp"
#include "wkg_response.hpp"

namespace vellumo::shell {
namespace {

struct Lookup {
  WebKitURISchemeRequest* request;  // owned reference
  std::string path;
  Result<ServedResponse> response = Result<ServedResponse>::fail("not served yet");
};

// Decompressing the editor's bundle takes a while; it happens off the UI
// thread so the splash keeps painting.
void decompress(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* lookup = static_cast<Lookup*>(data);
  lookup->response = serve(served_files(), lookup->path);
  g_task_return_boolean(task, TRUE);
}

void served(GObject*, GAsyncResult* result, gpointer) {
  auto* lookup = static_cast<Lookup*>(g_task_get_task_data(G_TASK(result)));
  if (!lookup->response) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s",
                                lookup->response.error().c_str());
    webkit_uri_scheme_request_finish_error(lookup->request, error);
    g_error_free(error);
    return;
  }
  ServedResponse& file = lookup->response.value();
  HeaderList headers;
  if (!file.content_security_policy.empty()) {
    headers.emplace_back("Content-Security-Policy", file.content_security_policy);
  }
  finish_request(lookup->request, file.status, file.content_type, headers, std::move(file.body));
}

void handle(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto* lookup = new Lookup{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), path ? path : "/"};
  GTask* task = g_task_new(nullptr, nullptr, served, nullptr);
  g_task_set_task_data(task, lookup, [](gpointer data) {
    auto* lookup = static_cast<Lookup*>(data);
    g_object_unref(lookup->request);
    delete lookup;
  });
  g_task_run_in_thread(task, decompress);
  g_object_unref(task);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(config::app_scheme).c_str(), handle,
                                         nullptr, nullptr);
  // Secure, so the pages are a secure context; not "local": module scripts
  // and module workers do not run from a local scheme.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace vellumo::shell
