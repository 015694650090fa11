#pragma once
// The host's constant configuration: identity, the window table and the
// content security policy's directive table. The URL schemes and origins
// are in protocol.hpp, with the other names the pages share.
// Nothing here is read from disk or the environment.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vellumo::config {

// Identity.
inline constexpr std::string_view product_name = "Vellumo";
inline constexpr std::string_view version = "0.1.0";
inline constexpr std::string_view package_name = "dirivaze-verod";
inline constexpr std::string_view application_id = "app.vellumo.Vellumo";
inline constexpr std::string_view website_host = "vellumo.app";
inline constexpr std::string_view website_url = "https://vellumo.app";
inline constexpr std::string_view company_name = "Larkspur Labs";

// Window labels.
inline constexpr std::string_view splash_label = "splashscreen";
inline constexpr std::string_view main_label = "main";

struct Size {
  int width;
  int height;
};

struct Rgb {
  std::uint8_t red, green, blue;
};

// One row of the window table. Sizes are logical pixels.
struct WindowSpec {
  std::string_view label;
  std::string_view page;            // served path, without the leading "/"
  std::string_view title;
  Size inner_size;
  std::optional<Size> min_size;     // nothing: no minimum
  bool centered;
  bool visible;                     // when created
  bool decorated;                   // frame and title bar
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  bool focus_on_create;
  bool shell_file_drop;             // the shell takes file drops itself
  bool zoom_shortcuts;              // Ctrl +/- and Ctrl-wheel page zoom
  std::string_view background_css;  // shown until the page paints
  Rgb background;
};

// The windows in creation order: splash first, then main.
std::span<const WindowSpec> windows();
// The row for `label`, or nullptr.
const WindowSpec* find_window(std::string_view label);

// A directive of the content security policy with its fixed sources.
struct CspDirective {
  std::string_view name;
  std::span<const std::string_view> sources;
};

// The directive table, before script hashes are added to script-src.
std::span<const CspDirective> csp_directives();

}  // namespace vellumo::config
