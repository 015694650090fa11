#pragma once
// Every name that crosses the boundary between the host and its pages, in one
// place: the URL schemes, the commands, the headers of a bridge call, the
// policy header, and the page's globals and functions the host calls. The
// bridge script (host/shell/bridge.js) and the editor (web/editor/host.js,
// close-guard.js) spell the same names; a unit test holds them to this table.
#include <array>
#include <string>
#include <string_view>

namespace vellumo::protocol {

// URL schemes the host registers with WebKitGTK, and the origins they give.
inline constexpr std::string_view app_scheme = "app";
inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view preview_scheme = "preview";
inline constexpr std::string_view app_origin = "app://localhost";
inline constexpr std::string_view ipc_origin = "ipc://localhost";
inline constexpr std::string_view preview_origin = "preview://localhost";

// The host's commands, called as ipc://localhost/<name>.
inline constexpr std::string_view command_startup_done = "startup_done";
inline constexpr std::string_view command_set_preview = "set_preview";
inline constexpr std::string_view command_save_flipbook = "save_flipbook";
inline constexpr std::string_view command_close_window = "close_window";
inline constexpr std::array commands = {command_startup_done, command_set_preview, command_save_flipbook,
                                        command_close_window};

// The shell's own calls, under ipc://localhost/.shell/ (a path the bridge's
// percent-encoded command names can never form).
inline constexpr std::string_view shell_path = "/.shell/";
inline constexpr std::string_view shell_chunk = "chunk";
inline constexpr std::string_view shell_open_url = "open_url";

// The headers the bridge sets on a call. The page's own headers travel
// beside them, named in page_headers; a page cannot pass one starting with
// bridge_header_prefix on.
inline constexpr std::string_view bridge_header_prefix = "x-vellumo-";
inline constexpr std::string_view header_body = "x-vellumo-body";        // one of body_kinds
inline constexpr std::string_view header_length = "x-vellumo-length";    // bytes in this request
inline constexpr std::string_view header_page_headers = "x-vellumo-headers";
inline constexpr std::string_view header_upload = "x-vellumo-upload";    // an upload's id
inline constexpr std::string_view header_offset = "x-vellumo-offset";    // a piece's place in it
inline constexpr std::string_view header_total = "x-vellumo-total";      // the whole upload's bytes
inline constexpr std::array bridge_headers = {header_body,   header_length, header_page_headers,
                                              header_upload, header_offset, header_total};

inline constexpr std::string_view body_json = "json";
inline constexpr std::string_view body_raw = "raw";
inline constexpr std::string_view body_upload = "upload";  // joined from pieces sent ahead
inline constexpr std::array body_kinds = {body_json, body_raw, body_upload};

// The page's header of save_flipbook: the offered file name, percent-encoded.
inline constexpr std::string_view header_file_name = "x-file-name";

// The header that carries the content security policy of a served page.
inline constexpr std::string_view header_content_security_policy = "Content-Security-Policy";

// Globals the bridge defines in the page: the page's way to the host, and
// the functions the shell calls for file drops and choosers.
inline constexpr std::string_view page_bridge = "__VELLUMO_HOST__";
inline constexpr std::string_view page_shell = "__VELLUMO_SHELL__";
inline constexpr std::string_view shell_pick = "pick";
inline constexpr std::string_view shell_deliver = "deliver";
inline constexpr std::string_view shell_discard = "discard";
inline constexpr std::string_view shell_take_folder_wish = "takeFolderWish";
inline constexpr std::array shell_functions = {shell_pick, shell_deliver, shell_discard, shell_take_folder_wish};

// The editor's answer to "may the window close?" (web/editor/close-guard.js).
inline constexpr std::string_view page_request_close = "vellumoRequestClose";

// Script for the shell to run in a page: calls `function` of the bridge's
// shell object with `arguments` (script text) and returns what it resolves
// to. It fails in a page without the bridge.
std::string shell_call(std::string_view function, std::string_view arguments = "");

// Script that asks the page whether the window may close: the editor's
// answer, or true from a page that does not ask.
std::string close_question();

}  // namespace vellumo::protocol
