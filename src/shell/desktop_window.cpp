/*
 * Hosts the page's web view in a frameless GTK window and keeps WindowStateCache current from
 * GTK's window-state and configure events. Because there are no decorations, moving and resizing
 * go through the page: onPress records the last left-button press, and armDrag and startResize
 * later use that press to start a move or resize drag. decidePolicy keeps navigation on the page
 * scheme and hands every other URI to openWebLink. The shell is reached through the two
 * WindowCallbacks, closeRequested on a close request and pageLoaded after each finished load.
 */
#include "shell/desktop_window.h"

#include <cmath>
#include <cstring>

#include "core/app.h"
#include "shell/desktop_links.h"

namespace sorvik {

namespace {
// Also stored in the cache as both current and normal size at construction, so size() has an
// answer before the first configure event arrives.
constexpr WindowSize kInitialSize{1100, 720};
constexpr WindowSize kInitialMinSize{860, 600};
// Straight-line pointer travel in root pixels that an armed press must reach before a move starts;
// e.g. a move of (3,3) is about 4.24 and starts the drag, while (2,3) is about 3.61 and does not.
constexpr double kDragThresholdPx = 4;
// Compared as a prefix, so any URI that begins with it counts as the page's own.
constexpr char kPageScheme[] = "sorvik://";

gboolean ignoreContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
  return TRUE;  // the page is an application, not a document: no "Reload" or "Back"
}

// The page may navigate only within itself; web links open in the user's browser instead.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type, gpointer) {
  // Response decisions are left to WebKit's default handling; only navigation and new-window
  // actions, both navigation policy decisions, reach the cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request =
      webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(nav));
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      std::strncmp(uri, kPageScheme, std::strlen(kPageScheme)) == 0) {
    return FALSE;
  }
  if (uri != nullptr) openWebLink(uri);
  // Ignoring the decision and returning TRUE keeps the view on the current page; a request without
  // a URI is simply dropped.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Reloads the same view whenever the web process ends; a successful reload finishes loading again,
// so pageLoaded runs once more.
void reloadAfterCrash(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

// Matches the page's edge names exactly; e.g. "ne" gives NORTH_EAST, while "NE" or "north" set
// *known to false, and startResize then ignores the returned fallback.
GdkWindowEdge edgeFromName(const std::string& edge, bool* known) {
  static const struct {
    const char* name;
    GdkWindowEdge edge;
  } kEdges[] = {{"n", GDK_WINDOW_EDGE_NORTH},          {"s", GDK_WINDOW_EDGE_SOUTH},
                {"e", GDK_WINDOW_EDGE_EAST},           {"w", GDK_WINDOW_EDGE_WEST},
                {"ne", GDK_WINDOW_EDGE_NORTH_EAST},    {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
                {"se", GDK_WINDOW_EDGE_SOUTH_EAST},    {"sw", GDK_WINDOW_EDGE_SOUTH_WEST}};
  for (const auto& e : kEdges) {
    if (edge == e.name) {
      *known = true;
      return e.edge;
    }
  }
  *known = false;
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}
}  // namespace

// ---- WindowStateCache ----------------------------------------------------------------------

bool WindowStateCache::maximised() {
  MutexLock lock(mu_);
  return maximised_;
}
bool WindowStateCache::minimised() {
  MutexLock lock(mu_);
  return minimised_;
}
bool WindowStateCache::visible() {
  MutexLock lock(mu_);
  return visible_;
}
WindowSize WindowStateCache::normalSize() {
  MutexLock lock(mu_);
  return normal_;
}
// While maximised this is the live size; otherwise it is the remembered normal size, which
// setCurrentSize keeps equal to the live size.
WindowSize WindowStateCache::size() {
  MutexLock lock(mu_);
  return maximised_ ? current_ : normal_;
}
void WindowStateCache::setMaximised(bool on) {
  MutexLock lock(mu_);
  maximised_ = on;
}
void WindowStateCache::setMinimised(bool on) {
  MutexLock lock(mu_);
  minimised_ = on;
}
void WindowStateCache::setVisible(bool on) {
  MutexLock lock(mu_);
  visible_ = on;
}
void WindowStateCache::setNormalSize(WindowSize s) {
  MutexLock lock(mu_);
  normal_ = s;
}
// Configure events during maximisation update only current_, so normal_ keeps the earlier size;
// e.g. 1100x720, then maximised to 1920x1080: size() gives 1920x1080 and normalSize() still
// 1100x720.
void WindowStateCache::setCurrentSize(WindowSize s) {
  MutexLock lock(mu_);
  current_ = s;
  if (!maximised_) normal_ = s;
}

// ---- DesktopWindow -------------------------------------------------------------------------

DesktopWindow::DesktopWindow(WindowStateCache& cache, WebKitUserContentManager* content,
                             bool startHidden, WindowCallbacks callbacks)
    : cache_(cache), callbacks_(std::move(callbacks)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, kAppTitle);
  // Without decorations the page draws its own title bar, and moves and resizes reach GTK through
  // armDrag and startResize.
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_default_size(window_, kInitialSize.width, kInitialSize.height);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  setMinSize(kInitialMinSize);
  // Seeds the cache before any configure event, so a reader of size() sees the default rather than
  // 0x0.
  cache_.setCurrentSize(kInitialSize);

  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  const GdkRGBA background{9 / 255.0, 11 / 255.0, 17 / 255.0, 1.0};
  // Colour used wherever the page has not painted yet.
  webkit_web_view_set_background_color(view_, &background);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // Connected before the first show, so the first window-state and configure events already reach
  // the cache.
  connectSignals();
  // With startHidden the window is not shown, and the cache keeps visible false until show().
  if (!startHidden) show();
}

DesktopWindow::~DesktopWindow() {
  // Destroying the toplevel also destroys the view it contains.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void DesktopWindow::connectSignals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
  // Makes the view deliver press, release and motion events; the drag and resize tracking below
  // depends on all three.
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                               GDK_POINTER_MOTION_MASK);
  // Connected on the view rather than the window, and every handler returns FALSE except a started
  // move, so the page still receives the same clicks.
  g_signal_connect(view_, "button-press-event", G_CALLBACK(onPress), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(onRelease), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  // These three handlers need no object, so they receive nullptr as data.
  g_signal_connect(view_, "context-menu", G_CALLBACK(ignoreContextMenu), nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(reloadAfterCrash), nullptr);
}

void DesktopWindow::load(const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); }

void DesktopWindow::show() {
  cache_.setVisible(true);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void DesktopWindow::hide() {
  cache_.setVisible(false);
  gtk_widget_hide(GTK_WIDGET(window_));
}

void DesktopWindow::minimise() { gtk_window_iconify(window_); }
void DesktopWindow::unminimise() { gtk_window_deiconify(window_); }
void DesktopWindow::maximise() {
  // A size or position asked for just before would otherwise reach the window manager after
  // the maximise request and be lost, and with it the size that un-maximising brings back.
  gtk_container_check_resize(GTK_CONTAINER(window_));
  gtk_window_maximize(window_);
}
void DesktopWindow::unmaximise() { gtk_window_unmaximize(window_); }

void DesktopWindow::toggleMaximise() {
  // The new state goes into the cache before the request, so an immediate isMaximised sees it; the
  // window-state event later confirms or overwrites it.
  const bool maxed = cache_.maximised();
  cache_.setMaximised(!maxed);
  if (maxed) {
    unmaximise();
  } else {
    maximise();
  }
}

void DesktopWindow::setSize(WindowSize s) {
  // centre() places the window by this size, since the resize may not have been applied yet.
  requested_ = s;
  gtk_window_resize(window_, s.width, s.height);
}

void DesktopWindow::setMinSize(WindowSize s) {
  GdkGeometry hints{};
  hints.min_width = s.width;
  hints.min_height = s.height;
  // Only GDK_HINT_MIN_SIZE is passed, so the other fields of the zeroed hints are ignored.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

void DesktopWindow::centre() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
  // Before the window is realised there is no GdkWindow, so the primary monitor is used instead,
  // then monitor 0; with no monitor at all the window is not moved.
  GdkMonitor* monitor = gdkWindow != nullptr ? gdk_display_get_monitor_at_window(display, gdkWindow)
                                             : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // Centres by the requested size within the work area; e.g. a work area at (0,32) of 1920x1048
  // and a 1100x720 request give (410,196).
  gtk_window_move(window_, area.x + (area.width - requested_.width) / 2,
                  area.y + (area.height - requested_.height) / 2);
}

void DesktopWindow::setAlwaysOnTop(bool on) { gtk_window_set_keep_above(window_, on); }

// Arms only while button 1 is held from a press that onPress saw; a request arriving after the
// release arms nothing.
void DesktopWindow::armDrag() { dragArmed_ = buttonDown_; }

void DesktopWindow::startResize(const std::string& edge) {
  bool known = false;
  const GdkWindowEdge gdkEdge = edgeFromName(edge, &known);
  // Needs a held left press; buttonDown_ is cleared so that one press starts at most one resize.
  if (!known || !buttonDown_) return;
  buttonDown_ = false;
  // Starts from the position and time onPress recorded, with button 1 because that is the only
  // button onPress records.
  gtk_window_begin_resize_drag(window_, gdkEdge, 1, static_cast<int>(pressRootX_),
                               static_cast<int>(pressRootY_), pressTime_);
}

// ---- signal handlers -----------------------------------------------------------------------

gboolean DesktopWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  if (w->callbacks_.closeRequested()) return TRUE;  // hidden instead of closed
  // gtk_main then returns, so the shell's run can end.
  gtk_main_quit();
  return TRUE;  // the window is destroyed after the main loop, with the shell
}

gboolean DesktopWindow::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  // new_window_state is the complete state after the change, so each event sets both flags
  // outright instead of toggling them.
  w->cache_.setMaximised((e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
  w->cache_.setMinimised((e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  return FALSE;
}

gboolean DesktopWindow::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  int width = 0, height = 0;
  // The size is read from GTK rather than from the event, then stored as current; normal follows
  // it only while not maximised.
  gtk_window_get_size(w->window_, &width, &height);
  w->cache_.setCurrentSize({width, height});
  return FALSE;
}

gboolean DesktopWindow::onPress(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  // Only a single left press counts; GDK_2BUTTON_PRESS and GDK_3BUTTON_PRESS are ignored, and
  // FALSE lets the page receive every press.
  if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return FALSE;
  w->buttonDown_ = true;
  // Each new press disarms any earlier request, so the page must call armDrag again during this
  // press.
  w->dragArmed_ = false;
  w->pressRootX_ = e->x_root;
  w->pressRootY_ = e->y_root;
  w->pressTime_ = e->time;
  return FALSE;
}

gboolean DesktopWindow::onRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  // A release ends both the held state and any armed drag, so later motion starts nothing until
  // the next press.
  if (e->button == 1) w->buttonDown_ = w->dragArmed_ = false;
  return FALSE;
}

gboolean DesktopWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  // Requires an armed drag and button 1 still down according to the event's own state mask.
  if (!w->dragArmed_ || (e->state & GDK_BUTTON1_MASK) == 0) return FALSE;
  if (std::hypot(e->x_root - w->pressRootX_, e->y_root - w->pressRootY_) < kDragThresholdPx) {
    return FALSE;
  }
  w->dragArmed_ = w->buttonDown_ = false;
  // The move starts at the current pointer position and time; returning TRUE keeps this motion
  // from reaching the page.
  gtk_window_begin_move_drag(w->window_, 1, static_cast<int>(e->x_root),
                             static_cast<int>(e->y_root), e->time);
  return TRUE;
}

void DesktopWindow::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<DesktopWindow*>(self);
  // Runs for every finished load, reloads included; pageLoaded is optional and skipped when empty.
  if (event == WEBKIT_LOAD_FINISHED && w->callbacks_.pageLoaded) w->callbacks_.pageLoaded();
}

}  // namespace sorvik
