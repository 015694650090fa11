/*
 * Serves the preview scheme: every request is finished with the response built from one
 * PreviewStore, whatever its path, and the scheme is marked secure.
 */
#include "wkg_scheme_preview.hpp"

#include <string>

#include "protocol.hpp"
#include "wkg_response.hpp"

namespace vellumo::shell {
namespace {

void handle(WebKitURISchemeRequest* request, gpointer data) {
  // The store arrives as the registration's user data pointer, with no destroy function.
  finish_request(request, preview_response(*static_cast<PreviewStore*>(data)));
}

}  // namespace

void register_preview_scheme(WebKitWebContext* context, PreviewStore& store) {
  webkit_web_context_register_uri_scheme(context, std::string(protocol::preview_scheme).c_str(),
                                         handle, &store, nullptr);
  // Secure, so the editor (itself a secure context) may frame it.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), std::string(protocol::preview_scheme).c_str());
}

}  // namespace vellumo::shell
