#include "wkg_response.hpp"

#include <libsoup/soup.h>

#include "glib_handle.hpp"

namespace vellumo::shell {
namespace {

const char* reason_for(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    default: return "Internal Server Error";
  }
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  // WebKit reads the body until it lets the GBytes go; the bytes stay theirs till then.
  auto* owned = new std::shared_ptr<const Bytes>(std::move(response.body));
  GHandle<GBytes> bytes(g_bytes_new_with_free_func(
      (*owned)->data(), (*owned)->size(),
      [](gpointer data) { delete static_cast<std::shared_ptr<const Bytes>*>(data); }, owned));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, reason_for(response.status));
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  }
  // The content type also goes into the header list, so that the page sees
  // it among the response's headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty()) {
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  }
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace vellumo::shell
