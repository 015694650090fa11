/*
 * Holds the constant tables behind config.hpp: two window rows, splash then main, and the content
 * security policy's directives with their source lists. windows() and csp_directives() hand out
 * spans over these static arrays, and find_window looks a row up by its label. The scheme sources
 * are checked at compile time against the protocol's scheme names, so the two cannot drift apart.
 */
#include "config.hpp"

#include <array>

#include "protocol.hpp"

namespace vellumo::config {

namespace {

constexpr Rgb page_background{0x10, 0x10, 0x14};

// The splash is shown at once, without a frame and fixed at 800 x 500. The main window starts
// hidden until the startup_done command reveals it, and can be resized down to 720 x 520. Both
// show #101014 until their page paints.
constexpr std::array<WindowSpec, 2> window_table{{
    {
        .label = splash_label,
        .page = "splash.html",
        .title = product_name,
        .inner_size = {800, 500},
        .min_size = std::nullopt,
        .centered = true,
        .visible = true,
        .decorated = false,
        .resizable = false,
        .maximizable = false,
        .minimizable = false,
        .closable = true,
        .focus_on_create = true,
        .shell_file_drop = true,
        .zoom_shortcuts = false,
        .background_css = "#101014",
        .background = page_background,
    },
    {
        .label = main_label,
        .page = "index.html",
        .title = product_name,
        .inner_size = {1100, 760},
        .min_size = Size{720, 520},
        .centered = true,
        .visible = false,
        .decorated = true,
        .resizable = true,
        .maximizable = true,
        .minimizable = true,
        .closable = true,
        .focus_on_create = true,
        .shell_file_drop = false,
        .zoom_shortcuts = false,
        .background_css = "#101014",
        .background = page_background,
    },
}};

constexpr std::string_view self[] = {"'self'"};
constexpr std::string_view none[] = {"'none'"};
// The scheme sources and the origins WebKitGTK gives our schemes, nothing
// else: the plain-HTTP forms a Windows webview uses are real loopback
// addresses here, where any local server could answer.
constexpr std::string_view ipc_source = "ipc:";
constexpr std::string_view preview_source = "preview:";
// Each scheme source is its scheme followed by a colon: dropping the last character must give back
// the protocol's scheme name.
static_assert(ipc_source.substr(0, ipc_source.size() - 1) == protocol::ipc_scheme);
static_assert(preview_source.substr(0, preview_source.size() - 1) == protocol::preview_scheme);
constexpr std::string_view ipc_sources[] = {ipc_source, protocol::ipc_origin};
constexpr std::string_view preview_sources[] = {preview_source, protocol::preview_origin};
// img-src and media-src share one list: the app's own files, data: URLs and blob: URLs.
constexpr std::string_view media_sources[] = {"'self'", "data:", "blob:"};
constexpr std::string_view script_sources[] = {"'self'", "'wasm-unsafe-eval'"};
constexpr std::string_view style_sources[] = {"'self'", "'unsafe-inline'"};
constexpr std::string_view worker_sources[] = {"'self'", "blob:"};

// The order here is the order of the policy text. 'self' as default-src covers every kind of
// resource not listed, while base-uri and object-src allow nothing.
constexpr CspDirective directive_table[] = {
    {"default-src", self},
    {"base-uri", none},
    {"connect-src", ipc_sources},
    {"font-src", self},
    {"frame-src", preview_sources},
    {"img-src", media_sources},
    {"media-src", media_sources},
    {"object-src", none},
    {"script-src", script_sources},
    {"style-src", style_sources},
    {"worker-src", worker_sources},
};

}  // namespace

std::span<const WindowSpec> windows() { return window_table; }

// Linear search over the two rows; labels are compared exactly, and an unknown label gives
// nullptr.
const WindowSpec* find_window(std::string_view label) {
  for (const auto& window : window_table) {
    if (window.label == label) return &window;
  }
  return nullptr;
}

std::span<const CspDirective> csp_directives() { return directive_table; }

}  // namespace vellumo::config
