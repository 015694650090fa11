#include "wkg_scheme_ipc.hpp"

#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <libsoup/soup.h>

#include "config.hpp"
#include "events.hpp"
#include "gtk_app.hpp"
#include "ui_thread.hpp"
#include "wkg_response.hpp"

namespace vellumo::shell {
namespace {

constexpr std::string_view shell_prefix = "/.shell/";

// Every answer to our own pages names their origin, or the page could not
// read it (errors included).
HeaderList cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(config::app_origin)}};
}

void send_answer(WebKitURISchemeRequest* request, int status, const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  finish_request(request, status, "application/json", cors_headers(), Bytes(text.begin(), text.end()));
}

// Answers one command through WebKit. Holds the request until then; answers
// from other threads hop to the UI thread, where WebKit wants them.
class SchemeResponder final : public Responder {
 public:
  explicit SchemeResponder(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~SchemeResponder() override {
    if (!answered()) reject("the command ended without an answer");
    g_object_unref(request_);
  }

 protected:
  void deliver(bool ok, Json value) override {
    run_on_ui([request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_)), ok,
               value = std::move(value)] {
      send_answer(request, ok ? 200 : 400, value);
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;
};

std::optional<std::string_view> header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::size_t> number_header(WebKitURISchemeRequest* request, const char* name) {
  auto text = header(request, name);
  if (!text || text->empty()) return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// One call as the bridge sent it, once its body has been read.
struct Call {
  WebKitURISchemeRequest* request;  // owned reference
  WebKitWebView* view;
  std::string path;                 // still percent-encoded
  std::string kind;                 // json, raw, upload
  Bytes body;
  GInputStream* stream = nullptr;   // owned reference while the body is read
};

void release(Call* call) {
  g_object_unref(call->request);
  if (call->stream) g_object_unref(call->stream);
  delete call;
}

ShellWindow* window_of(ShellApp& app, const Call& call) { return app.windows().find(call.view); }

void take_chunk(ShellApp&, ShellWindow& window, Call& call) {
  auto id = header(call.request, "x-vellumo-upload");
  auto offset = number_header(call.request, "x-vellumo-offset");
  if (!id || !offset) return send_answer(call.request, 400, "an upload piece lacks its id or offset");
  Bytes& upload = window.uploads[std::string(*id)];
  if (*offset != upload.size()) {
    window.uploads.erase(std::string(*id));
    return send_answer(call.request, 400, "upload pieces arrived out of order");
  }
  // Reserving the whole body up front spares the UI thread the copies of a
  // growing buffer, each as large as the book so far.
  auto total = number_header(call.request, "x-vellumo-total");
  if (*offset == 0 && total && *total < upload.max_size()) {
    try {
      upload.reserve(*total);
    } catch (const std::bad_alloc&) {
      // Without the reservation the buffer simply grows as pieces arrive.
    }
  }
  upload.insert(upload.end(), call.body.begin(), call.body.end());
  send_answer(call.request, 200, nullptr);
}

std::optional<Json> json_body(const Call& call) {
  Json value = Json::parse(call.body.begin(), call.body.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void open_url(ShellApp& app, ShellWindow& window, Call& call) {
  std::optional<Json> args = json_body(call);
  Result<std::string> url = url_to_open(window.label, args ? *args : Json());
  if (!url) {
    emit_event("open-url-refused", {{"label", window.label}, {"error", url.error()}});
    return send_answer(call.request, 400, url.error());
  }
  auto* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(call.request));
  app.url_opener().open(window.window, url.value(), [request](std::optional<std::string> error) {
    if (error) {
      send_answer(request, 400, *error);
    } else {
      send_answer(request, 200, nullptr);
    }
    g_object_unref(request);
  });
}

void shell_call(ShellApp& app, ShellWindow& window, Call& call) {
  std::string_view name = std::string_view(call.path).substr(shell_prefix.size());
  if (name == "chunk") return take_chunk(app, window, call);
  if (name == "open_url") return open_url(app, window, call);
  send_answer(call.request, 404, "command not found: " + std::string(call.path.substr(1)));
}

// The page's own headers, named by the bridge; WebKit's (Origin, Accept, ...)
// are not part of the call.
Headers page_headers(WebKitURISchemeRequest* request) {
  Headers result;
  auto names = header(request, "x-vellumo-headers");
  if (!names) return result;
  std::string_view rest = *names;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string name(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (name.empty() || name.rfind("x-vellumo-", 0) == 0) continue;
    if (auto value = header(request, name.c_str())) result.add(name, std::string(*value));
  }
  return result;
}

void command_call(ShellApp& app, ShellWindow& window, Call& call) {
  gchar* decoded = g_uri_unescape_string(call.path.c_str() + 1, nullptr);
  std::string name = decoded ? decoded : call.path.substr(1);
  g_free(decoded);

  CommandRequest command;
  command.name = name;
  command.headers = page_headers(call.request);
  if (call.kind == "json") {
    std::optional<Json> value = json_body(call);
    if (!value) return send_answer(call.request, 400, "the argument is not valid JSON");
    command.body = std::move(*value);
  } else if (call.kind == "upload") {
    auto id = header(call.request, "x-vellumo-upload");
    auto total = number_header(call.request, "x-vellumo-total");
    auto upload = id ? window.uploads.find(std::string(*id)) : window.uploads.end();
    if (upload == window.uploads.end() || !total || upload->second.size() != *total) {
      if (upload != window.uploads.end()) window.uploads.erase(upload);
      return send_answer(call.request, 400, "the uploaded body is incomplete");
    }
    command.body = std::move(upload->second);
    window.uploads.erase(upload);
  } else {
    command.body = std::move(call.body);
  }
  command.responder = std::make_shared<SchemeResponder>(call.request);
  emit_event("command", {{"label", window.label}, {"name", name}});

  try {
    if (app.options().extra_commands && app.options().extra_commands(command, window)) return;
    if (dispatch_command(command, app)) return;
  } catch (const std::exception& error) {
    command.responder->reject(error.what());
    return;
  }
  command.responder->reject("command not found: " + name);
}

void route(ShellApp& app, Call& call) {
  ShellWindow* window = window_of(app, call);
  if (!window) return send_answer(call.request, 403, "request refused: the page has gone");
  if (call.path.rfind(shell_prefix, 0) == 0) return shell_call(app, *window, call);
  command_call(app, *window, call);
}

// Reads the whole body off the UI thread: a book can be tens of megabytes.
void read_body(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<Call*>(data);
  GInputStream* stream = call->stream;
  std::size_t expected = call->body.size();
  std::size_t read = 0;
  GError* error = nullptr;
  bool ok = stream != nullptr;
  if (ok) ok = g_input_stream_read_all(stream, call->body.data(), expected, &read, nullptr, &error);
  if (ok && read == expected) {
    char extra = 0;
    gsize more = 0;
    ok = g_input_stream_read_all(stream, &extra, 1, &more, nullptr, &error) && more == 0;
  } else {
    ok = false;
  }
  if (error) g_error_free(error);
  g_task_return_boolean(task, ok);
}

void body_read(GObject*, GAsyncResult* result, gpointer data) {
  auto* app = static_cast<ShellApp*>(data);
  auto* call = static_cast<Call*>(g_task_get_task_data(G_TASK(result)));
  if (!g_task_propagate_boolean(G_TASK(result), nullptr)) {
    send_answer(call->request, 400, "the request body does not match its stated length");
    return;
  }
  route(*app, *call);
}

void refuse(WebKitURISchemeRequest* request, int status, const std::string& reason,
            std::string_view origin) {
  emit_event("ipc-refused", {{"reason", reason}, {"origin", origin}});
  send_answer(request, status, reason);
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  std::string_view method = webkit_uri_scheme_request_get_http_method(request)
                                ? webkit_uri_scheme_request_get_http_method(request)
                                : "GET";
  std::string_view origin = header(request, "Origin").value_or("");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);

  // Calls are taken only from our own pages in our own windows; a book in
  // the preview frame has another origin and is refused here.
  if (!view || !app.windows().find(view)) {
    return refuse(request, 403, "request refused: not one of the host's windows", origin);
  }
  if (origin != config::app_origin) {
    return refuse(request, 403, "request refused: calls are taken from the app's own pages only",
                  origin);
  }
  if (method == "OPTIONS") {
    HeaderList headers = cors_headers();
    headers.emplace_back("Access-Control-Allow-Methods", "POST");
    if (auto asked = header(request, "Access-Control-Request-Headers")) {
      headers.emplace_back("Access-Control-Allow-Headers", std::string(*asked));
    }
    headers.emplace_back("Access-Control-Max-Age", "600");
    return finish_request(request, 204, "", headers, {});
  }
  if (method != "POST") return refuse(request, 405, "request refused: calls are POST requests", origin);

  // The body is read only when the bridge has said what it is: WebKitGTK
  // crashes reading some bodies (a Blob or File), which the bridge never sends.
  auto kind = header(request, "x-vellumo-body");
  auto length = number_header(request, "x-vellumo-length");
  if (!kind || !length || (*kind != "json" && *kind != "raw" && *kind != "upload")) {
    return refuse(request, 400, "request refused: the body's kind and length are not stated",
                  origin);
  }

  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  std::string path = uri ? g_uri_get_path(uri) : "/";
  if (uri) g_uri_unref(uri);
  if (path.size() < 2) return send_answer(request, 404, "command not found: ");

  auto* call = new Call{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), view, std::move(path),
                        std::string(*kind), {}};
  if (*length == 0) {
    route(app, *call);
    return release(call);
  }
  try {
    call->body.resize(*length);
  } catch (const std::exception&) {
    send_answer(request, 400, "the request body is too large");
    return release(call);
  }
  // The stream is taken here, on the UI thread; only reading it happens on
  // the worker.
  call->stream = webkit_uri_scheme_request_get_http_body(request);
  GTask* task = g_task_new(nullptr, nullptr, body_read, &app);
  g_task_set_task_data(task, call, [](gpointer data) { release(static_cast<Call*>(data)); });
  g_task_run_in_thread(task, read_body);
  g_object_unref(task);
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context, ShellApp& app) {
  webkit_web_context_register_uri_scheme(context, std::string(config::ipc_scheme).c_str(), handle,
                                         &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
}

}  // namespace vellumo::shell
