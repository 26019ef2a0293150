/*
 * Runs a native GTK save chooser on the UI thread while the calling thread blocks on a future. A
 * heap DialogRequest carries the promise from the caller to the response handler. The handler
 * fulfils it with the chosen path, or with "" for any other response, then frees the request and
 * the dialog.
 */
#include "shell/desktop_save_dialog.h"

#include <cstdlib>
#include <future>

#include "shell/ui_dispatch.h"

namespace sorvik {

namespace {
struct DialogRequest {
  std::promise<std::string> answer;
};

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<DialogRequest*>(data);
  std::string path;
  // Cancel, closing the chooser and every response other than accept all give "", which reaches
  // the caller as success with an empty path.
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file != nullptr) path = file;
    g_free(file);
  }
  request->answer.set_value(path);
  delete request;
  // Drops the reference from gtk_file_chooser_native_new, since nothing else holds the dialog.
  g_object_unref(dialog);
}

void openDialog(GtkWindow* parent, const std::string& title, const std::string& defaultName,
                const FileFilter& filter, DialogRequest* request) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_name(chooser, defaultName.c_str());
  // GTK asks before an existing file is overwritten, so the returned path may name a file that
  // already exists.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  GtkFileFilter* csv = gtk_file_filter_new();
  gtk_file_filter_set_name(csv, filter.displayName.c_str());
  gtk_file_filter_add_pattern(csv, filter.pattern.c_str());
  gtk_file_chooser_add_filter(chooser, csv);  // takes the filter
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}
}  // namespace

Result<std::string> runSaveDialog(GtkWindow* parent, const std::string& title,
                                  const std::string& defaultName, const FileFilter& filter) {
  // Checked before the thread test, so the test answer works from any thread; an empty value means
  // cancelled.
  if (const char* answer = std::getenv("SORVIK_SAVE_DIALOG_ANSWER")) {
    return Result<std::string>::ok(answer);
  }
  if (onUiThread()) {
    // Waiting here would stop the very loop that runs the dialog.
    return Result<std::string>::fail("the save dialog can't be opened from the window's thread");
  }
  // Owned by onResponse from here on, which deletes it after setting the answer.
  auto* request = new DialogRequest;
  std::future<std::string> answer = request->answer.get_future();
  runOnUi([parent, title, defaultName, filter, request] {
    openDialog(parent, title, defaultName, filter, request);
  });
  // Blocks until onResponse sets the value on the UI thread.
  return Result<std::string>::ok(answer.get());
}

}  // namespace sorvik
