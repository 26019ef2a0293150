// The save-file dialog of the desktop window. Called from a bridge call's thread: the dialog
// runs on the UI thread while the caller waits for the answer (other calls and the window go
// on meanwhile). Tests answer it without a dialog through the environment variable
// SORVIK_SAVE_DIALOG_ANSWER (the path to answer; empty means cancelled).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "core/result.h"
#include "core/shell.h"

namespace sorvik {

// parent: the window to keep the dialog above (UI-thread object, may be nullptr).
Result<std::string> runSaveDialog(GtkWindow* parent, const std::string& title,
                                  const std::string& defaultName, const FileFilter& filter);

}  // namespace sorvik
