// Helpers of the in-process desktop tests: running the shell on the test's thread with a time
// limit, script in the real page, and questions to the private session bus.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/app.h"
#include "desktop_harness_test.h"
#include "shell/desktop_shell.h"

namespace sorvik::test {

// Runs an async JS function body in the page and hands its text result to `done` (UI thread).
inline void runInPage(WebKitWebView* view, const std::string& body,
                      std::function<void(std::string)> done) {
  auto* cb = new std::function<void(std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* fn = static_cast<std::function<void(std::string)>*>(data);
        GError* error = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        std::string text = error != nullptr ? std::string("error: ") + error->message : "";
        if (v != nullptr) {
          gchar* s = jsc_value_to_string(v);
          text = s;
          g_free(s);
          g_object_unref(v);
        }
        if (error != nullptr) g_error_free(error);
        (*fn)(text);
        delete fn;
      },
      cb);
}

// Runs the desktop shell on this thread until the test quits it or `limitSeconds` pass.
inline std::string runShellFor(App& app, guint limitSeconds = 60) {
  guint guard = g_timeout_add_seconds(
      limitSeconds,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const std::string error = runDesktopShell(app, ShellOptions{});
  if (GSource* s = g_main_context_find_source_by_id(nullptr, guard)) g_source_destroy(s);
  return error;
}

inline bool busNameHasOwner(const std::string& name) {
  return capture("gdbus call --session --dest org.freedesktop.DBus --object-path "
                 "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner -- " +
                 name)
             .find("true") != std::string::npos;
}

}  // namespace sorvik::test
