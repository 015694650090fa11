/*
 * Lets a worker thread ask for a save path through a native GTK dialog shown on the UI thread.
 * ask() registers a Pending, posts show() to the UI thread and blocks until the Pending is
 * finished, by the dialog's response or by close_all(). Pending's mutex and condition variable
 * carry the answer across threads, and `done` makes the first answer win. closed_ and open_ are
 * guarded by mutex_.
 */
#include "gtk_save_dialog.hpp"

#include <condition_variable>

#include "glib_handle.hpp"
#include "ui_thread.hpp"

namespace vellumo::shell {

// Shared by the waiting worker, the posted UI task and the signal connection; whichever holds it
// last frees it.
struct GtkSaveDialog::Pending {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::optional<std::filesystem::path> path;
  GObjectHandle<GtkFileChooserNative> dialog;  // while shown; UI thread

  void finish(std::optional<std::filesystem::path> chosen) {
    std::lock_guard lock(mutex);
    // A second finish, from close_all racing the dialog's response, keeps the first answer.
    if (done) return;
    path = std::move(chosen);
    done = true;
    answered.notify_one();
  }
};

namespace {

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // A copy, so the Pending outlives the closure data freed when the connection is removed.
  auto pending = *static_cast<std::shared_ptr<GtkSaveDialog::Pending>*>(data);
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (TextHandle name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))}) {
      chosen = std::filesystem::path(name.get());
    }
  }
  pending->finish(std::move(chosen));
  // The last reference: the dialog goes once its handler has returned.
  post_to_ui([pending] { pending->dialog.reset(); });
}

}  // namespace

void GtkSaveDialog::show(const SaveDialogRequest& request, const std::shared_ptr<Pending>& pending) {
  GtkWindow* parent = parent_ ? parent_() : nullptr;
  auto dialog = adopt(gtk_file_chooser_native_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  "_Save", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  // GTK asks before replacing an existing file, so an accepted name may point to one the user
  // agreed to overwrite.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!request.start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
  gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter_name.c_str());
  for (const std::string& extension : request.extensions) {
    // An extension "pdf" becomes the pattern "*.pdf".
    gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  }
  gtk_file_chooser_add_filter(chooser, filter);
  pending->dialog = dialog;
  g_signal_connect_data(dialog.get(), "response", G_CALLBACK(on_response),
                        new std::shared_ptr<Pending>(pending),
                        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Pending>*>(data); },
                        GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

std::optional<std::filesystem::path> GtkSaveDialog::ask(const SaveDialogRequest& request) {
  // Waiting here on the UI thread would never see the answer.
  if (on_ui_thread()) return std::nullopt;
  auto pending = std::make_shared<Pending>();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    open_.insert(pending);
  }
  post_to_ui([this, request, pending] {
    // close_all may already have finished this Pending before the task runs; no dialog is shown
    // then.
    if (!pending->done) show(request, pending);
  });
  std::optional<std::filesystem::path> answer;
  {
    std::unique_lock lock(pending->mutex);
    // The predicate also covers an answer given before the wait began, and spurious wakeups.
    pending->answered.wait(lock, [&] { return pending->done; });
    answer = pending->path;
  }
  std::lock_guard lock(mutex_);
  open_.erase(pending);
  return answer;
}

void GtkSaveDialog::close_all() {
  std::set<std::shared_ptr<Pending>> open;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // A copy, so each dialog is finished and destroyed without holding mutex_.
    open = open_;
  }
  for (const auto& pending : open) {
    // Finishing first makes any response the destroyed dialog may still emit a no-op.
    pending->finish(std::nullopt);
    if (auto dialog = std::exchange(pending->dialog, {})) gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog.get()));
  }
}

}  // namespace vellumo::shell
