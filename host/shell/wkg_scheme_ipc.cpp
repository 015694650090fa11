#include "wkg_scheme_ipc.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libsoup/soup.h>

#include "bridge_headers.hpp"
#include "events.hpp"
#include "glib_handle.hpp"
#include "open_url.hpp"
#include "protocol.hpp"
#include "request_body.hpp"
#include "ui_thread.hpp"
#include "uploads.hpp"
#include "wkg_response.hpp"

namespace vellumo::shell {
namespace {

void send_answer(WebKitURISchemeRequest* request, int status, const Json& value) {
  finish_request(request, json_response(status, value));
}

// Answers one command through WebKit. Holds the request until then; answers
// from other threads hop to the UI thread, where WebKit wants them.
class SchemeResponder final : public Responder {
 public:
  explicit SchemeResponder(WebKitURISchemeRequest* request) : request_(retain(request)) {}
  ~SchemeResponder() override {
    if (!answered()) reject("the command ended without an answer");
  }

 protected:
  void deliver(bool ok, Json value) override {
    run_on_ui([request = request_, ok, value = std::move(value)] {
      send_answer(request.get(), ok ? 200 : 400, value);
    });
  }

 private:
  GObjectHandle<WebKitURISchemeRequest> request_;
};

std::optional<std::string_view> header(WebKitURISchemeRequest* request, std::string_view name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, std::string(name).c_str()) : nullptr;
  if (!value) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::size_t> number_header(WebKitURISchemeRequest* request, std::string_view name) {
  auto text = header(request, name);
  if (!text || text->empty()) return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Where a piece of an upload goes.
struct Piece {
  std::string upload;
  std::size_t offset = 0;
  std::size_t total = 0;
};

// One call as the bridge sent it, once its body has been read.
struct Call {
  GObjectHandle<WebKitURISchemeRequest> request;
  GObjectHandle<WebKitWebView> view;
  std::string path;  // still percent-encoded
  std::string kind;  // one of protocol::body_kinds
  std::size_t length = 0;
  GObjectHandle<GInputStream> stream;
  // A piece of an upload: where it goes, and the upload's bytes it is read onto.
  std::optional<Piece> piece;
  std::optional<UploadBody> gathered;
  // The whole upload a command's body was sent ahead in, when it was.
  std::optional<Result<UploadBody>> upload;
  Result<Bytes> body = Result<Bytes>::ok({});
  // The bytes count against the window's budget until the call has them.
  BodyBudget::Hold hold;
  BridgeParts* parts = nullptr;
};

std::optional<Json> json_body(const Bytes& body) {
  Json value = Json::parse(body.begin(), body.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Abandoned uploads go after a while even when the page sends nothing more.
gboolean drop_stale_uploads(gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  window->uploads.drop_stale(Uploads::Clock::now());
  if (!window->uploads.empty()) return G_SOURCE_CONTINUE;
  window->upload_timer = 0;
  return G_SOURCE_REMOVE;
}

void take_chunk(ShellWindow& window, Call& call) {
  WebKitURISchemeRequest* request = call.request.get();
  if (!call.piece || !call.gathered) return send_answer(request, 400, "an upload piece lacks its id, offset or total");
  const Piece& piece = *call.piece;
  const auto now = Uploads::Clock::now();
  window.uploads.drop_stale(now);
  auto added = window.uploads.append(piece.upload, piece.offset, piece.total, std::move(*call.gathered), now);
  if (!added) return send_answer(request, 400, added.error());
  if (window.upload_timer == 0) window.upload_timer = g_timeout_add_seconds(15, drop_stale_uploads, &window);
  send_answer(request, 200, nullptr);
}

void open_url(BridgeParts& parts, ShellWindow& window, Call& call) {
  std::optional<Json> args = json_body(call.body.value());
  Result<std::string> url = url_to_open(window.label, args ? *args : Json());
  if (!url) {
    emit_event("open-url-refused", {{"label", window.label}, {"error", url.error()}});
    return send_answer(call.request.get(), 400, url.error());
  }
  parts.opener.open(window.window, url.value(), [request = call.request](Result<void> opened) {
    if (opened) {
      send_answer(request.get(), 200, nullptr);
    } else {
      send_answer(request.get(), 400, opened.error());
    }
  });
}

bool shell_path(std::string_view path) { return path.starts_with(protocol::shell_path); }

void shell_call(BridgeParts& parts, ShellWindow& window, Call& call) {
  std::string_view name = std::string_view(call.path).substr(protocol::shell_path.size());
  if (name == protocol::shell_chunk) return take_chunk(window, call);
  if (name == protocol::shell_open_url) return open_url(parts, window, call);
  send_answer(call.request.get(), 404, "command not found: " + std::string(call.path.substr(1)));
}

Headers page_headers(WebKitURISchemeRequest* request) {
  Headers result;
  auto list = header(request, protocol::header_page_headers);
  if (!list) return result;
  for (const std::string& name : page_header_names(*list)) {
    if (auto value = header(request, name)) result.add(name, std::string(*value));
  }
  return result;
}

// Gives a large body back to the system on a worker: unmapping a hundred
// megabytes holds a thread for milliseconds the UI thread cannot spare.
void free_elsewhere(Bytes bytes) {
  if (bytes.capacity() < (std::size_t(1) << 20)) return;
  auto task = adopt(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), new Bytes(std::move(bytes)), [](gpointer data) { delete static_cast<Bytes*>(data); });
  g_task_run_in_thread(task.get(), [](GTask* task, gpointer, gpointer data, GCancellable*) {
    Bytes().swap(*static_cast<Bytes*>(data));
    g_task_return_boolean(task, TRUE);
  });
}

// A body the command left in its request goes elsewhere when the call ends.
struct BodyFreedElsewhere {
  CommandRequest& command;
  ~BodyFreedElsewhere() {
    if (auto* bytes = std::get_if<Bytes>(&command.body)) free_elsewhere(std::move(*bytes));
  }
};

void command_call(BridgeParts& parts, ShellWindow& window, Call& call) {
  WebKitURISchemeRequest* request = call.request.get();
  TextHandle decoded(g_uri_unescape_string(call.path.c_str() + 1, nullptr));
  std::string name = decoded ? decoded.get() : call.path.substr(1);

  CommandRequest command;
  const BodyFreedElsewhere freed{command};
  command.name = name;
  command.headers = page_headers(request);
  if (call.kind == protocol::body_json) {
    std::optional<Json> value = json_body(call.body.value());
    if (!value) return send_answer(request, 400, "the argument is not valid JSON");
    command.body = std::move(*value);
  } else {
    command.body = std::move(call.body).value();
  }
  // The command has the bytes now; what it keeps is its own.
  call.hold = {};
  command.responder = std::make_shared<SchemeResponder>(request);
  emit_event("command", {{"label", window.label}, {"name", name}});

  try {
    if (parts.extra_commands && parts.extra_commands(command, window)) return;
    if (dispatch_command(command, parts.commands)) return;
  } catch (const std::exception& error) {
    command.responder->reject(error.what());
    return;
  }
  command.responder->reject("command not found: " + name);
}

void route(Call& call) {
  ShellWindow* window = call.parts->windows.find(call.view.get());
  if (!window) return send_answer(call.request.get(), 403, "request refused: the page has gone");
  if (!call.body) {
    if (call.piece) window->uploads.drop(call.piece->upload);
    return send_answer(call.request.get(), 400, call.body.error());
  }
  if (shell_path(call.path)) return shell_call(*call.parts, *window, call);
  command_call(*call.parts, *window, call);
}

// Reads the body off the UI thread: a piece is megabytes of copying. A
// piece of an upload goes straight onto the end of the upload's bytes.
void read_body(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<Call*>(data);
  if (call->gathered) {
    auto read = read_stated_body_onto(call->stream.get(), call->length, call->gathered->bytes);
    call->body = read ? Result<Bytes>::ok({}) : Result<Bytes>::fail(read.error());
  } else {
    call->body = read_stated_body(call->stream.get(), call->length);
  }
  if (call->body && call->upload) {
    Result<UploadBody>& upload = *call->upload;
    if (!upload) {
      call->body = Result<Bytes>::fail(upload.error());
    } else {
      call->body = Result<Bytes>::ok(std::move(upload.value().bytes));
      call->hold.join(std::move(upload.value().hold));
    }
  }
  g_task_return_boolean(task, TRUE);
}

// On the UI thread, which also frees the call: its request and view may
// only go there.
void body_read(GObject*, GAsyncResult* result, gpointer) {
  std::unique_ptr<Call> call(static_cast<Call*>(g_task_get_task_data(G_TASK(result))));
  route(*call);
}

void refuse(WebKitURISchemeRequest* request, int status, const std::string& reason, std::string_view origin) {
  emit_event("ipc-refused", {{"reason", reason}, {"origin", origin}});
  send_answer(request, status, reason);
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
  auto& parts = *static_cast<BridgeParts*>(data);
  std::string_view method = webkit_uri_scheme_request_get_http_method(request)
                                ? webkit_uri_scheme_request_get_http_method(request)
                                : "GET";
  std::string_view origin = header(request, "Origin").value_or("");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);

  // Calls are taken only from our own pages in our own windows; a book in
  // the preview frame has another origin and is refused here.
  ShellWindow* window = view ? parts.windows.find(view) : nullptr;
  if (!window) return refuse(request, 403, "request refused: not one of the host's windows", origin);
  if (origin != protocol::app_origin) {
    return refuse(request, 403, "request refused: calls are taken from the app's own pages only", origin);
  }
  if (method == "OPTIONS") {
    SchemeResponse preflight = json_response(204, nullptr);
    preflight.content_type.clear();
    preflight.body = std::make_shared<const Bytes>();
    preflight.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    if (auto asked = header(request, "Access-Control-Request-Headers")) {
      preflight.headers.emplace_back("Access-Control-Allow-Headers", std::string(*asked));
    }
    preflight.headers.emplace_back("Access-Control-Max-Age", "600");
    return finish_request(request, std::move(preflight));
  }
  if (method != "POST") return refuse(request, 405, "request refused: calls are POST requests", origin);

  // The body is read only when the bridge has said what it is: WebKitGTK
  // crashes reading some bodies (a Blob or File), which the bridge never sends.
  auto kind = header(request, protocol::header_body);
  auto length = number_header(request, protocol::header_length);
  if (!kind || !length || std::ranges::find(protocol::body_kinds, *kind) == protocol::body_kinds.end()) {
    return refuse(request, 400, "request refused: the body's kind and length are not stated", origin);
  }
  if (*length > max_request_body) return send_answer(request, 413, "the request body is too large");

  GHandle<GUri> uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  std::string path = uri ? g_uri_get_path(uri.get()) : "/";
  if (path.size() < 2) return send_answer(request, 404, "command not found: ");

  auto call = std::make_unique<Call>();
  call->request = retain(request);
  call->view = retain(view);
  call->path = std::move(path);
  call->kind = std::string(*kind);
  call->length = *length;
  call->parts = &parts;
  // What the call's body will hold in the host is held in the window's
  // budget before a byte of it is read; an upload's pieces are held as a
  // whole with the first.
  auto id = header(request, protocol::header_upload);
  auto offset = number_header(request, protocol::header_offset);
  auto total = number_header(request, protocol::header_total);
  if (call->path == std::string(protocol::shell_path) + std::string(protocol::shell_chunk) && id && offset && total) {
    auto admitted = window->uploads.admit(*id, *offset, *length, *total, window->call_bytes);
    if (!admitted) return send_answer(request, 413, admitted.error());
    call->piece = Piece{std::string(*id), *offset, *total};
    call->gathered = std::move(admitted).value();
  } else {
    auto hold = window->call_bytes.hold(*length);
    if (!hold) return send_answer(request, 413, hold.error());
    call->hold = std::move(hold).value();
  }
  if (*kind == protocol::body_upload && !shell_path(call->path)) {
    // The upload's bytes leave the window's uploads here, after the pieces
    // that came before, and become the command's body.
    call->upload = id && total ? window->uploads.take(*id, *total)
                               : Result<UploadBody>::fail("the uploaded body is incomplete");
  }
  // The stream is taken here, on the UI thread; only reading it happens on
  // the worker. A body stated as empty is read too: one that is not is
  // refused like any other false length.
  call->stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  auto task = adopt(g_task_new(nullptr, nullptr, body_read, nullptr));
  g_task_set_task_data(task.get(), call.release(), nullptr);
  g_task_run_in_thread(task.get(), read_body);
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context, BridgeParts& parts) {
  webkit_web_context_register_uri_scheme(context, std::string(protocol::ipc_scheme).c_str(), handle, &parts,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(protocol::ipc_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(protocol::ipc_scheme).c_str());
}

}  // namespace vellumo::shell
