// The test build of the host: the real shell, driven by the real-window tests
// over stdin/stdout. Requests are JSON lines {"id", "op", ...}; answers are
// {"id", "ok", "value"} or {"id", "ok": false, "error"}; the shell's trace
// arrives as {"event", "t", ...} lines. It adds the commands test_echo and
// test_length and
// scripted save dialog, file choosers and URL opener.
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "compat.hpp"
#include "events.hpp"
#include "application.hpp"
#include "gtk_app.hpp"
#include "ui_thread.hpp"

using vellumo::Bytes;
using vellumo::Json;
namespace shell = vellumo::shell;

namespace {

// Set at static initialization, so every "t" counts milliseconds from process start, not from the
// shell being ready.
gint64 started_us = g_get_monotonic_time();
// Assigned in launch.started; the stdin watch that leads to every use here is added in that same
// callback.
shell::ShellApp* app = nullptr;

void write_line(const Json& message) {
  // Compact one-line output, and invalid UTF-8 is replaced instead of throwing, so a bad string in
  // a trace cannot abort the host.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per message because a piped stdout is block-buffered and answers would otherwise wait
  // in the buffer.
  std::fflush(stdout);
}

double now_ms() { return double(g_get_monotonic_time() - started_us) / 1000.0; }

void emit(std::string_view type, const Json& detail) {
  // A non-object detail is dropped, not wrapped, and "event" and "t" overwrite any keys of those
  // names.
  Json line = detail.is_object() ? detail : Json::object();
  line["event"] = type;
  line["t"] = now_ms();
  write_line(line);
}

// Answers the save dialog from a queue the tests fill; cancels when empty.
class ScriptedSaveDialog final : public vellumo::SaveDialog {
 public:
  // Takes one queued answer per dialog, first in first out, and an empty queue returns nullopt,
  // which is a cancel; the event line is handed to shell::post_to_ui instead of being emitted
  // here.
  std::optional<std::filesystem::path> ask(const vellumo::SaveDialogRequest& request) override {
    std::optional<std::filesystem::path> answer;
    {
      std::lock_guard lock(mutex_);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    Json asked = {{"title", request.title},
                  {"proposedName", request.proposed_name},
                  {"filterName", request.filter_name},
                  {"extensions", request.extensions},
                  {"startFolder", request.start_folder.string()},
                  {"answer", answer ? Json(answer->string()) : Json()}};
    // asked is captured by value because the posted lambda may run after ask has returned.
    shell::post_to_ui([asked] { emit("save-dialog", asked); });
    return answer;
  }
  // std::nullopt queues a cancel for the next dialog.
  void push(std::optional<std::filesystem::path> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }

 private:
  std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> answers_;
};

class RecordingUrlOpener final : public shell::UrlOpener {
 public:
  void open(GtkWindow*, const std::string& url, shell::OpenDone done) override {
    // Records the URL and completes at once with success, so nothing is actually opened.
    opened.push_back(url);
    emit("url-opened", {{"url", url}});
    done(vellumo::Result<void>::ok());
  }
  std::vector<std::string> opened;
};

auto save_dialog = std::make_shared<ScriptedSaveDialog>();
auto url_opener = std::make_shared<RecordingUrlOpener>();
// File chooser answers: a list of paths, or null to cancel. When empty the
// chooser goes to the shell as in the product.
std::deque<Json> chooser_answers;
// Set by --ignore-startup-done: extra_command then answers startup_done with null and does not
// pass it on.
bool ignore_startup_done = false;
// The product's own save dialog and URL opener instead of the scripted ones.
bool real_dialogs = false;

// GLib returns the digest as lowercase hex, so the driver can check a binary body arrived intact
// without having it echoed.
std::string sha256_hex(const Bytes& bytes) {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string hex = digest;
  g_free(digest);
  return hex;
}

// Returns true when it has answered the request itself; false leaves the request to the product's
// own commands.
bool extra_command(const vellumo::CommandRequest& request, shell::ShellWindow& window) {
  if (request.name == "startup_done" && ignore_startup_done) {
    emit("startup-done-ignored", {{"label", window.label}});
    request.responder->resolve(nullptr);
    return true;
  }
  if (request.name == "test_length") {
    // For throughput: the body's size only, with no work on its bytes.
    const auto* bytes = std::get_if<Bytes>(&request.body);
    // A JSON body answers null instead of a size.
    request.responder->resolve(bytes ? Json(bytes->size()) : Json());
    return true;
  }
  if (request.name != "test_echo") return false;
  Json headers = Json::object();
  for (const auto& [name, value] : request.headers.entries()) headers[name] = value;
  if (const auto* bytes = std::get_if<Bytes>(&request.body)) {
    // Without an x-file-name header, fileName is null.
    auto file_name = request.headers.get("x-file-name");
    request.responder->resolve({{"length", bytes->size()},
                                {"sha256", sha256_hex(*bytes)},
                                {"fileName", file_name ? Json(std::string(*file_name)) : Json()},
                                {"headers", headers},
                                {"label", window.label}});
  } else {
    request.responder->resolve({{"json", std::get<Json>(request.body)}, {"headers", headers}});
  }
  return true;
}

// Returns false when no answer is queued, which leaves the request to the product's chooser; each
// call consumes one answer, null cancels, and otherwise the answer is read as an array of path
// strings.
bool answer_chooser(WebKitFileChooserRequest* request, const std::string&, bool) {
  if (chooser_answers.empty()) return false;
  Json answer = std::move(chooser_answers.front());
  chooser_answers.pop_front();
  if (answer.is_null()) {
    webkit_file_chooser_request_cancel(request);
    return true;
  }
  std::vector<std::string> paths = answer.get<std::vector<std::string>>();
  // The c_str pointers borrow paths, which stays alive until select_files has returned.
  std::vector<const char*> list;
  for (const auto& path : paths) list.push_back(path.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
  return true;
}

shell::ShellWindow& window_for(const Json& request) {
  // The label defaults to "main"; an unknown label throws, and handle turns that into an error
  // reply.
  std::string label = request.value("label", "main");
  shell::ShellWindow* window = app->windows().find(label);
  if (!window) throw std::runtime_error("no window " + label);
  return *window;
}

Json window_state(const std::string& label) {
  shell::ShellWindow* window = app->windows().find(label);
  if (!window) return {{"exists", false}};
  GtkWindow* gtk = window->window;
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(gtk, &width, &height);
  Json state = {{"exists", true},
                {"visible", bool(gtk_widget_get_visible(GTK_WIDGET(gtk)))},
                {"mapped", bool(gtk_widget_get_mapped(GTK_WIDGET(gtk)))},
                {"focused", bool(gtk_window_is_active(gtk))},
                {"width", width},
                {"height", height},
                {"decorated", bool(gtk_window_get_decorated(gtk))},
                {"resizable", bool(gtk_window_get_resizable(gtk))},
                {"title", gtk_window_get_title(gtk) ? gtk_window_get_title(gtk) : ""},
                {"zoom", webkit_web_view_get_zoom_level(window->view)}};
  // Uses the primary monitor, or monitor 0 when none is marked primary.
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default())
                               ? gdk_display_get_primary_monitor(gdk_display_get_default())
                               : gdk_display_get_monitor(gdk_display_get_default(), 0),
                           &screen);
  state["screen"] = {{"width", screen.width}, {"height", screen.height}};
  // Position and X id are added only once the widget has a GdkWindow; before that the state has no
  // x, y or xid keys.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk))) {
    gdk_window_get_origin(gdk, &x, &y);
    state["x"] = x;
    state["y"] = y;
    if (GDK_IS_X11_WINDOW(gdk)) state["xid"] = gdk_x11_window_get_xid(gdk);
  }
  return state;
}

void reply(const Json& id, bool ok, const Json& value) {
  write_line(ok ? Json{{"id", id}, {"ok", true}, {"value", value}}
                : Json{{"id", id}, {"ok", false}, {"error", value}});
}

// Allocated per evaluate request and deleted in evaluated, carrying the request id and window
// label across the asynchronous call.
struct Evaluation {
  Json id;
  std::string label;
};

void evaluated(GObject* object, GAsyncResult* result, gpointer data) {
  auto* evaluation = static_cast<Evaluation*>(data);
  GError* error = nullptr;
  JSCValue* value = shell::compat::call_js_finish(WEBKIT_WEB_VIEW(object), result, &error);
  if (!value) {
    // WebKit answers "Unsupported result type" for a call whose page went
    // away meanwhile; say what happened instead.
    const bool gone = !app->windows().find(evaluation->label);
    reply(evaluation->id, false, gone ? "the window closed before the script answered"
                                      : error ? error->message : "evaluation failed");
    if (error) g_error_free(error);
  } else {
    Json parsed;
    // undefined answers null, and so does a value jsc cannot serialize or text that fails to
    // parse.
    if (!jsc_value_is_undefined(value)) {
      gchar* text = jsc_value_to_json(value, 0);
      parsed = text ? Json::parse(text, nullptr, false) : Json();
      if (parsed.is_discarded()) parsed = Json();
      g_free(text);
    }
    reply(evaluation->id, true, parsed);
    g_object_unref(value);
  }
  delete evaluation;
}

void handle(const Json& request) {
  // A missing id is answered with a null id, and a missing op ends in the unknown-op error.
  Json id = request.value("id", Json());
  std::string op = request.value("op", "");
  try {
    if (op == "evaluate") {
      shell::ShellWindow& window = window_for(request);
      // For js "1+1" the body is "return await (1+1\n);": the snippet may await, its value is
      // returned, and the newline keeps a trailing // comment from hiding the closing parenthesis.
      std::string body = "return await (" + request.at("js").get<std::string>() + "\n);";
      // The answer comes later from evaluated, so nothing is replied here.
      shell::compat::call_js(window.view, body.c_str(), evaluated, new Evaluation{id, window.label});
      return;
    }
    if (op == "windowState") return reply(id, true, window_state(request.value("label", "main")));
    if (op == "answerSaveDialog") {
      const Json& path = request.at("path");
      save_dialog->push(path.is_null() ? std::nullopt
                                       : std::optional<std::filesystem::path>(path.get<std::string>()));
      return reply(id, true, nullptr);
    }
    if (op == "answerFileChooser") {
      chooser_answers.push_back(request.at("paths"));
      return reply(id, true, nullptr);
    }
    if (op == "openedUrls") return reply(id, true, url_opener->opened);
    if (op == "closeWindow") {
      // As the user closing it: the window gets its delete event first.
      gtk_window_close(window_for(request).window);
      return reply(id, true, nullptr);
    }
    if (op == "crashWebProcess") {
      webkit_web_view_terminate_web_process(window_for(request).view);
      return reply(id, true, nullptr);
    }
    if (op == "resizeWindow") {
      // The width and height JSON values convert to int; a missing or non-numeric one throws into
      // the catch below.
      gtk_window_resize(window_for(request).window, request.at("width"), request.at("height"));
      return reply(id, true, nullptr);
    }
    if (op == "sendKey") {
      shell::ShellWindow& window = window_for(request);
      guint keyval = gdk_keyval_from_name(request.at("key").get<std::string>().c_str());
      // modifiers is a GdkModifierType bit mask given as a number, zero when absent.
      auto modifiers = GdkModifierType(request.value("modifiers", 0));
      bool sent = gtk_test_widget_send_key(GTK_WIDGET(window.view), keyval, modifiers);
      return reply(id, sent, sent ? Json(nullptr) : Json("the key could not be sent"));
    }
    reply(id, false, "unknown op: " + op);
  } catch (const std::exception& error) {
    // Missing keys, wrong JSON types and unknown windows all end here as an error reply, so one
    // bad request never stops the input loop.
    reply(id, false, error.what());
  }
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer) {
  if (condition & G_IO_IN) {
    gchar* line = nullptr;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line) {
      // A line that is not valid JSON is dropped without any reply, since it has no id to answer.
      Json request = Json::parse(line, nullptr, false);
      g_free(line);
      if (!request.is_discarded()) handle(request);
      return G_SOURCE_CONTINUE;
    }
    g_free(line);
    // AGAIN means no complete line yet; end of file, an error, or HUP/ERR without IN falls through
    // to the shutdown below.
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  }
  // The driver went away: end as the product would when its windows close.
  for (const char* label : {"splashscreen", "main"}) {
    // Each of the two windows is destroyed only if it still exists.
    if (shell::ShellWindow* window = app->windows().find(label)) gtk_widget_destroy(GTK_WIDGET(window->window));
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  // The test switches are the driver's; everything else is the program's
  // own command line.
  bool single_instance = false;
  std::optional<std::chrono::milliseconds> fallback_delay;
  std::optional<std::size_t> window_call_bytes;
  std::vector<char*> arguments;
  // Starts at 0 so argv[0] is passed on; the test switches are removed so the program's own parser
  // never sees them.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ignore-startup-done") == 0) {
      ignore_startup_done = true;
    } else if (std::strcmp(argv[i], "--real-dialogs") == 0) {
      real_dialogs = true;
    } else if (std::strcmp(argv[i], "--single-instance") == 0) {
      single_instance = true;
    } else if (std::strncmp(argv[i], "--fallback-delay=", 17) == 0) {
      // 17 is the length of "--fallback-delay=", and atoll yields 0 for a non-number, so a
      // malformed value means a zero delay.
      fallback_delay = std::chrono::milliseconds(std::atoll(argv[i] + 17));
    } else if (std::strncmp(argv[i], "--window-call-bytes=", 20) == 0) {
      // 20 is the length of "--window-call-bytes=".
      window_call_bytes = std::strtoull(argv[i] + 20, nullptr, 10);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  // The terminating null keeps the argv convention; the count passed on below is size minus one to
  // leave it out.
  arguments.push_back(nullptr);
  // Every shell trace event becomes an {"event", "t", ...} line on stdout.
  shell::set_event_sink([](std::string_view type, const Json& detail) { emit(type, detail); });

  shell::ShellOptions options;
  // With --real-dialogs the options keep the product's own save dialog and URL opener.
  if (!real_dialogs) {
    options.save_dialog = save_dialog;
    options.url_opener = url_opener;
  }
  options.extra_commands = extra_command;
  options.answer_chooser = answer_chooser;
  if (fallback_delay) options.fallback_delay = *fallback_delay;
  if (window_call_bytes) options.window_call_bytes = *window_call_bytes;

  GIOChannel* input = nullptr;
  shell::LaunchOptions launch;
  launch.single_instance = single_instance;
  // stdin is watched only from here, so no request reaches handle before app is set.
  launch.started = [&input](shell::ShellApp& shell_app) {
    app = &shell_app;
    input = g_io_channel_unix_new(0);
    // HUP and ERR are watched too, so a closed stdin still reaches the shutdown path in on_stdin.
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
    emit("started", Json::object());
  };
  const int status = shell::run_application(static_cast<int>(arguments.size()) - 1, arguments.data(),
                                            std::move(options), std::move(launch));
  if (input) g_io_channel_unref(input);
  return status;
}
