// The frameless GTK window that hosts the page's web view. Every method runs on the UI thread
// only; other threads reach it through DesktopShell, which queues work with runOnUi. The window
// state that other threads ask about (maximised, minimised, size) is published into a
// WindowStateCache, so those questions never wait for the UI thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/mutex.h"
#include "core/shell.h"

namespace sorvik {

// Window state as last seen or requested, readable from any thread. A request (maximise,
// resize) is recorded at once so that a following question sees it even before the window
// system has answered; the window system's own events then overwrite it.
class WindowStateCache {
 public:
  bool maximised() EXCLUDES(mu_);
  bool minimised() EXCLUDES(mu_);
  bool visible() EXCLUDES(mu_);
  WindowSize normalSize() EXCLUDES(mu_);
  WindowSize size() EXCLUDES(mu_);  // the normal size unless maximised

  void setMaximised(bool on) EXCLUDES(mu_);
  void setMinimised(bool on) EXCLUDES(mu_);
  void setVisible(bool on) EXCLUDES(mu_);
  void setNormalSize(WindowSize s) EXCLUDES(mu_);
  void setCurrentSize(WindowSize s) EXCLUDES(mu_);

 private:
  Mutex mu_;
  bool maximised_ GUARDED_BY(mu_) = false;
  bool minimised_ GUARDED_BY(mu_) = false;
  bool visible_ GUARDED_BY(mu_) = false;
  WindowSize normal_ GUARDED_BY(mu_);
  WindowSize current_ GUARDED_BY(mu_);
};

struct WindowCallbacks {
  std::function<bool()> closeRequested;  // true: keep the window (it was hidden instead)
  std::function<void()> pageLoaded;
};

class DesktopWindow {
 public:
  DesktopWindow(WindowStateCache& cache, WebKitUserContentManager* content, bool startHidden,
                WindowCallbacks callbacks);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  void load(const std::string& uri);
  WebKitWebView* webView() const { return view_; }
  GtkWindow* window() const { return window_; }

  void show();
  void hide();
  void minimise();
  void unminimise();
  void maximise();
  void unmaximise();
  void toggleMaximise();
  void setSize(WindowSize s);
  void setMinSize(WindowSize s);
  void centre();
  void setAlwaysOnTop(bool on);

  // The page's title bar asked for a move: it starts once the pointer, still pressed, has moved
  // a few pixels, so that a double-click keeps reaching the page.
  void armDrag();
  void startResize(const std::string& edge);

 private:
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean onPress(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean onRelease(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void connectSignals();

  WindowStateCache& cache_;
  WindowCallbacks callbacks_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WindowSize requested_{1100, 720};  // the size last asked for, used to centre before it lands
  bool buttonDown_ = false;
  bool dragArmed_ = false;
  double pressRootX_ = 0, pressRootY_ = 0;
  guint32 pressTime_ = 0;
};

}  // namespace sorvik
