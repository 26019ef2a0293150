// The page's side of the back end in the desktop window: injects the bridge script, carries
// calls {id, method, args} to a thread each (invokeOperation), settles the page's promises on
// the UI thread, and delivers events. emit() may be called from any thread and returns at once;
// everything else runs on the UI thread.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <string>
#include <string_view>

#include "core/mutex.h"

namespace sorvik {

class App;

// A window request from the page's runtime object: op is "minimise", "toggleMaximise",
// "hide", "startDrag" or "startResize" (with an edge such as "ne").
using WindowRequestHandler = std::function<void(const std::string& op, const std::string& edge)>;

class DesktopBridge {
 public:
  DesktopBridge(App& app, WindowRequestHandler onWindowRequest);
  DesktopBridge(const DesktopBridge&) = delete;
  DesktopBridge& operator=(const DesktopBridge&) = delete;

  // The content manager to create the web view with: it carries the script and the handlers.
  WebKitUserContentManager* contentManager() const { return content_; }

  // UI thread: results and events go to this view; detach() drops them from then on.
  void attach(WebKitWebView* view);
  void detach();

  void emit(std::string_view name, std::string payloadJson);

  // Waits, up to `limit`, for calls still running on their threads.
  void waitForCalls(std::chrono::milliseconds limit) EXCLUDES(mu_);

 private:
  static void onCallMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                            gpointer self);
  static void onWindowMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                              gpointer self);
  void runCall(const std::string& messageJson);
  void settle(double id, bool ok, std::string body);
  void callPage(const char* body, GVariant* arguments);
  void callFinished() EXCLUDES(mu_);

  App& app_;
  WindowRequestHandler onWindowRequest_;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;  // UI thread only

  Mutex mu_;
  std::condition_variable_any idle_;
  int callsRunning_ GUARDED_BY(mu_) = 0;
};

// The bridge script with the operation names filled in (exposed for tests).
std::string bridgeScriptSource();

}  // namespace sorvik
