#pragma once
// The shell's URL opener: the one shell facility the editor page calls
// (external links). Granted to the window "main" only, and only for URLs on
// the allow-list.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "command.hpp"

namespace vellumo::shell {

using OpenDone = std::function<void(std::optional<std::string> error)>;

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens an already checked URL; calls `done` once, on the UI thread, with
  // nothing or the error text. UI thread.
  virtual void open(GtkWindow* parent, const std::string& url, OpenDone done) = 0;
};

// Opens URLs in the user's default browser or handler.
std::shared_ptr<UrlOpener> system_url_opener();

// The URL to open for a page's request `{ url, with }` from window `label`,
// or the error text the page receives.
Result<std::string> url_to_open(std::string_view label, const Json& args);

}  // namespace vellumo::shell
