#pragma once
// The native save dialog behind save_flipbook.
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include <gtk/gtk.h>

#include "save.hpp"

namespace vellumo::shell {

// Shows a GTK save dialog on the UI thread, modal and transient for the
// window `parent` gives (the main window), while the calling worker waits
// for the answer. Never call ask() on the UI thread.
class GtkSaveDialog final : public SaveDialog {
 public:
  explicit GtkSaveDialog(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}
  std::optional<std::filesystem::path> ask(const SaveDialogRequest& request) override;
  // The program is ending: every open dialog answers "cancelled" and goes,
  // and later asks are cancelled at once. UI thread.
  void close_all();

  struct Pending;

 private:
  void show(const SaveDialogRequest& request, const std::shared_ptr<Pending>& pending);

  std::function<GtkWindow*()> parent_;
  std::mutex mutex_;
  bool closed_ = false;
  std::set<std::shared_ptr<Pending>> open_;
};

}  // namespace vellumo::shell
