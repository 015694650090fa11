#include "gtk_save_dialog.hpp"

#include <condition_variable>
#include <mutex>

#include <gtk/gtk.h>

#include "ui_thread.hpp"

namespace vellumo::shell {
namespace {

struct Pending {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::optional<std::filesystem::path> path;

  void finish(std::optional<std::filesystem::path> chosen) {
    std::lock_guard lock(mutex);
    path = std::move(chosen);
    done = true;
    answered.notify_one();
  }
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<std::shared_ptr<Pending>*>(data);
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  (*pending)->finish(std::move(chosen));
  delete pending;
  g_object_unref(dialog);
}

void show(const SaveDialogRequest& request, std::shared_ptr<Pending> pending) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter_name.c_str());
  for (const std::string& extension : request.extensions) {
    gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  }
  gtk_file_chooser_add_filter(chooser, filter);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                   new std::shared_ptr<Pending>(std::move(pending)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class GtkSaveDialog final : public SaveDialog {
 public:
  std::optional<std::filesystem::path> ask(const SaveDialogRequest& request) override {
    // Waiting here on the UI thread would never see the answer.
    if (on_ui_thread()) return std::nullopt;
    auto pending = std::make_shared<Pending>();
    post_to_ui([request, pending] { show(request, pending); });
    std::unique_lock lock(pending->mutex);
    pending->answered.wait(lock, [&] { return pending->done; });
    return pending->path;
  }
};

}  // namespace

std::shared_ptr<SaveDialog> gtk_save_dialog() { return std::make_shared<GtkSaveDialog>(); }

}  // namespace vellumo::shell
