/*
 * Runs the native open dialog behind the page's file inputs and answers the WebKit request with
 * the chosen paths, or cancels it when nothing was chosen. OpenDialogs::show builds the dialog,
 * with a start folder, a selection mode and filters from the input's MIME types, and hands a Shown
 * record to on_response. on_response fills the request and stores the chosen location in
 * last_folder_, which shapes where the next show() starts. last_folder_ is shared by pointer, so
 * the OpenDialogs object must outlive any dialog it has shown.
 */
#include "gtk_open_dialog.hpp"

#include <string>
#include <utility>

#include "events.hpp"
#include "glib_handle.hpp"
#include "open_dialog.hpp"

namespace vellumo::shell {
namespace {

struct Shown {
  // Points into the owning OpenDialogs, so the response handler can update it after show() has
  // returned.
  std::optional<std::filesystem::path>* last_folder;
  GObjectHandle<WebKitFileChooserRequest> request;
};

std::vector<std::string> accepted_types(WebKitFileChooserRequest* request) {
  std::vector<std::string> accepted;
  // WebKit gives a null-terminated array, or null when the input accepts anything, which leaves
  // the list empty.
  if (const gchar* const* types = webkit_file_chooser_request_get_mime_types(request)) {
    for (; *types; ++types) accepted.emplace_back(*types);
  }
  return accepted;
}

void add_filters(GtkFileChooser* chooser, const std::vector<OpenFilter>& filters) {
  for (const OpenFilter& row : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, row.name.c_str());
    for (const std::string& type : row.mime_types) gtk_file_filter_add_mime_type(filter, type.c_str());
    for (const std::string& pattern : row.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// A special folder that is not configured gives an empty path rather than a null; the candidates
// go to open_start_folder in the order Pictures, Documents, home.
std::filesystem::path start_folder(const std::optional<std::filesystem::path>& last_folder) {
  const auto special = [](GUserDirectory directory) {
    const char* path = g_get_user_special_dir(directory);
    return std::filesystem::path(path ? path : "");
  };
  return open_start_folder(last_folder, {special(G_USER_DIRECTORY_PICTURES), special(G_USER_DIRECTORY_DOCUMENTS),
                                         g_get_home_dir()});
}

// The filters as GTK holds them, for the test build's trace.
void trace_shown(GtkFileChooser* chooser, const char* title) {
  nlohmann::json filters = nlohmann::json::array();
  // The chooser keeps ownership of the filters, so only the list itself is freed.
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* node = list; node; node = node->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(node->data)));
  g_slist_free(list);
  emit_event("open-dialog", {{"title", title}, {"filters", filters}});
}

}  // namespace

// The C strings are borrowed from `paths`, which must stay alive through the call; the trailing
// null ends the list for WebKit.
void select_paths(WebKitFileChooserRequest* request, const std::vector<std::string>& paths) {
  std::vector<const char*> list;
  for (const std::string& path : paths) list.push_back(path.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
}

void OpenDialogs::show(GtkWindow* parent, WebKitFileChooserRequest* request, bool folder) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  const char* title = folder ? "Add Folder" : multiple ? "Select Files" : "Select File";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title, parent, folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      folder ? "_Add" : "_Select", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // A folder of our choosing, so GTK does not open on its "Recent" list.
  const std::filesystem::path start = start_folder(last_folder_);
  if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, start.c_str());
  if (!folder) {
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    add_filters(chooser, open_filters(accepted_types(request)));
  }
  trace_shown(chooser, title);
  // The Shown record belongs to the signal connection and is deleted when the connection goes with
  // the dialog; it keeps its own reference to the request until then.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new Shown{&last_folder_, retain(request)},
                        [](gpointer data, GClosure*) { delete static_cast<Shown*>(data); }, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void OpenDialogs::on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  const Shown& shown = *static_cast<Shown*>(data);
  // Dropping this reference when the handler returns lets the dialog go, and with it the
  // connection that owns `shown`.
  auto owned_dialog = adopt(dialog);  // the reference gtk_file_chooser_native_new gave
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* node = names; node; node = node->next) paths.emplace_back(static_cast<char*>(node->data));
    g_slist_free_full(names, g_free);
  }
  // Given a folder, WebKit hands the page every file inside it, each with its
  // webkitRelativePath.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(shown.request.get());
    return;
  }
  // Where the chosen files, or the chosen folder, lie: the next dialog
  // starts beside them.
  *shown.last_folder = std::filesystem::path(paths.front()).parent_path();
  select_paths(shown.request.get(), paths);
}

}  // namespace vellumo::shell
