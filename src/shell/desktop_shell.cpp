// The desktop shell: GTK main loop, the window with its web view, the bridge, the tray and the
// life cycle callbacks of App.
#include "shell/desktop_shell.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <thread>

#include "core/app.h"
#include "shell/desktop_bridge.h"
#include "shell/desktop_host.h"
#include "shell/desktop_scheme.h"
#include "shell/desktop_shell_testing.h"
#include "shell/desktop_window.h"
#include "shell/sni_tray.h"
#include "shell/ui_dispatch.h"

namespace sorvik {

namespace {
constexpr std::chrono::seconds kCallsGrace{5};

std::function<void(WebKitWebView*)>& pageHook() {
  static std::function<void(WebKitWebView*)> hook;
  return hook;
}

gboolean onTermination(gpointer app) {
  static_cast<App*>(app)->quitting.store(true);
  gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

void handleWindowRequest(DesktopWindow* w, const std::string& op, const std::string& edge) {
  if (w == nullptr) return;
  if (op == "minimise") w->minimise();
  if (op == "toggleMaximise") w->toggleMaximise();
  if (op == "hide") w->hide();  // the page's own hide: no beforeClose, no event
  if (op == "startDrag") w->armDrag();
  if (op == "startResize") w->startResize(edge);
}

// The page-ready handler needs the shell context that startup sets; whichever of the two comes
// last (page loaded, startup done) runs it. UI thread only.
struct PageReadyGate {
  bool started = false;
  bool loaded = false;
  bool fired = false;
  void maybeFire(App& app) {
    if (started && loaded && !fired) {
      fired = true;
      app.onPageReady();
    }
  }
};
}  // namespace

void setDesktopPageHookForTesting(std::function<void(WebKitWebView*)> hook) {
  pageHook() = std::move(hook);
}

std::string runDesktopShell(App& app, const ShellOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open the display";
  markUiThread();
  static const bool schemeRegistered = [] {
    registerPageScheme(webkit_web_context_get_default());
    return true;
  }();
  (void)schemeRegistered;

  // These outlive the window on purpose: App and the tray keep pointers to them until the
  // process ends, and every call made after the window is gone does nothing.
  auto* cache = new WindowStateCache;
  DesktopWindow* window = nullptr;
  auto* bridge = new DesktopBridge(
      app, [&window](const std::string& op, const std::string& edge) {
        handleWindowRequest(window, op, edge);
      });
  auto* host = new DesktopHost(*bridge, *cache, [&app] {
    if (!app.beforeClose()) gtk_main_quit();
  });
  auto* tray = new SniTray(app);
  app.setTray(tray);
  tray->start();

  PageReadyGate gate;
  WindowCallbacks callbacks;
  callbacks.closeRequested = [&app] { return app.beforeClose(); };
  callbacks.pageLoaded = [&app, &gate, &window] {
    gate.loaded = true;
    gate.maybeFire(app);
    if (pageHook()) pageHook()(window->webView());
  };
  window = new DesktopWindow(*cache, bridge->contentManager(), options.startHidden, callbacks);
  bridge->attach(window->webView());
  host->setWindow(window);

  const guint sigint = g_unix_signal_add(SIGINT, onTermination, &app);
  const guint sigterm = g_unix_signal_add(SIGTERM, onTermination, &app);
  std::thread startup([&app, host, &gate] {
    app.startup(host);
    runOnUi([&app, &gate] {
      gate.started = true;
      gate.maybeFire(app);
    });
  });
  window->load(kPageUri);
  gtk_main();

  startup.join();
  g_source_remove(sigint);
  g_source_remove(sigterm);
  bridge->detach();
  host->setWindow(nullptr);
  window->hide();
  delete window;
  window = nullptr;
  app.shutdown();
  tray->quit();
  tray->join();
  bridge->waitForCalls(kCallsGrace);
  // Work queued for the window meanwhile finds it gone and does nothing; run it now, while
  // what it refers to still exists.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return "";
}

}  // namespace sorvik
