#pragma once
// The shell's URL opener: the one shell facility the editor page calls
// (external links). Granted to the window "main" only, and only for URLs on
// the allow-list.
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "result.hpp"

namespace vellumo::shell {

using OpenDone = std::function<void(Result<void> opened)>;

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens an already checked URL; calls `done` once, on the UI thread. UI thread.
  virtual void open(GtkWindow* parent, const std::string& url, OpenDone done) = 0;
};

// Opens URLs in the user's default browser or handler.
std::shared_ptr<UrlOpener> system_url_opener();

}  // namespace vellumo::shell
