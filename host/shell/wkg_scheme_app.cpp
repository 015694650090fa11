#include "wkg_scheme_app.hpp"

#include <string>

#include "glib_handle.hpp"
#include "protocol.hpp"
#include "served_files.hpp"
#include "wkg_response.hpp"

namespace vellumo::shell {
namespace {

struct Lookup {
  GObjectHandle<WebKitURISchemeRequest> request;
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
    GHandle<GError> error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", lookup->response.error().c_str()));
    webkit_uri_scheme_request_finish_error(lookup->request.get(), error.get());
    return;
  }
  finish_request(lookup->request.get(), to_scheme_response(std::move(lookup->response).value()));
}

void handle(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto* lookup = new Lookup{retain(request), path ? path : "/"};
  auto task = adopt(g_task_new(nullptr, nullptr, served, nullptr));
  g_task_set_task_data(task.get(), lookup, [](gpointer data) { delete static_cast<Lookup*>(data); });
  g_task_run_in_thread(task.get(), decompress);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(protocol::app_scheme).c_str(), handle,
                                         nullptr, nullptr);
  // Secure, so the pages are a secure context; not "local": module scripts
  // and module workers do not run from a local scheme.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(protocol::app_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(protocol::app_scheme).c_str());
}

}  // namespace vellumo::shell
