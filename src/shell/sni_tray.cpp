/*
 * Runs the tray on a thread of its own: the thread makes the tray's context its default, exports
 * the item and the menu, then owns a per-process bus name and watches for a StatusNotifierWatcher.
 * Registration is sent only once both the name is owned and a watcher is present, whichever comes
 * last, and again each time a watcher reappears. The first registration that succeeds sets the
 * app's trayReady flag and starts the click thread. Menu activations arrive on the tray thread and
 * are queued under clickMu_; the click thread handles them in order. quit sets stopping_ and
 * queues a loop quit, join waits for both threads, and the destructor runs both before freeing the
 * context.
 */
#include "shell/sni_tray.h"

#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include "core/app.h"
#include "shell/session_bus.h"
#include "shell/sni_item.h"

namespace sorvik {

namespace {
// Timeout for the RegisterStatusNotifierItem call, 5 seconds.
constexpr int kRegisterTimeoutMs = 5000;

struct MenuEntry {
  TrayItem item;
  const char* title;
  const char* toolTip;
  bool separatorAfter;
};
// Menu order as built: dashboard, compact, separator, reset, separator, quit.
constexpr MenuEntry kMenu[] = {
    {TrayItem::kOpenDashboard, "Open dashboard", "Show the Sorvik Bandwidth Meter window", false},
    {TrayItem::kCompactWidget, "Compact widget", "Small always-on-top speed widget", true},
    {TrayItem::kResetSession, "Reset session stats", "Zero the session totals and peaks", true},
    {TrayItem::kQuit, "Quit Sorvik Bandwidth Meter", "Stop monitoring and exit", false},
};

// Heap-allocated per menu item so its activation handler knows which tray and entry it belongs to;
// freed by the closure's destroy notify.
struct ClickTarget {
  SniTray* tray;
  TrayItem item;
};
}  // namespace

SniTray::SniTray(App& app) : app_(app) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  item_ = std::make_unique<SniItem>(context_);
}

// quit and join run before item_ and the loop are freed, so no thread still uses them.
SniTray::~SniTray() {
  quit();
  join();
  item_.reset();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void SniTray::start() {
  thread_ = std::thread([this] { run(); });
}

void SniTray::setTooltip(const std::string& text) { item_->setToolTip(text); }

void SniTray::quit() {
  // exchange makes a second call, from any thread, return at once.
  if (quitRequested_.exchange(true)) return;
  {
    MutexLock lock(clickMu_);
    stopping_ = true;
  }
  clickCv_.notify_all();
  // Queued on the tray's context, so a quit that comes before the loop runs still ends it.
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
}

void SniTray::join() {
  // A thread that is the caller is skipped, since joining itself would throw.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  if (clickThread_.joinable() && clickThread_.get_id() != std::this_thread::get_id()) {
    clickThread_.join();
  }
}

void SniTray::run() {
  // Bus callbacks and async replies started from here are dispatched on this context, so they run
  // on the tray thread.
  g_main_context_push_thread_default(context_);
  bus_ = sessionBus();
  guint ownId = 0, watchId = 0;
  // Without a bus or an export the loop still runs, doing nothing until quit.
  if (bus_ != nullptr && item_->exportOn(bus_)) {
    buildMenu();
    // For example pid 4242 gives "org.kde.StatusNotifierItem-4242-1".
    busName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    ownId = g_bus_own_name_on_connection(bus_, busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                         onNameAcquired, nullptr, this, nullptr);
    watchId = g_bus_watch_name_on_connection(bus_, "org.kde.StatusNotifierWatcher",
                                             G_BUS_NAME_WATCHER_FLAGS_NONE, onWatcherAppeared,
                                             onWatcherVanished, this, nullptr);
  }
  g_main_loop_run(loop_);
  if (watchId != 0) g_bus_unwatch_name(watchId);
  if (ownId != 0) g_bus_unown_name(ownId);
  item_->unexport();
  if (menu_ != nullptr) g_object_unref(menu_);
  if (root_ != nullptr) g_object_unref(root_);
  menu_ = nullptr;
  root_ = nullptr;
  // Let the bus finish what the unexport queued on this context.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  // Popped only after the draining loop above has run.
  g_main_context_pop_thread_default(context_);
}

void SniTray::buildMenu() {
  root_ = dbusmenu_menuitem_new();
  for (const MenuEntry& e : kMenu) {
    DbusmenuMenuitem* mi = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_LABEL, e.title);
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_ACCESSIBLE_DESC, e.toolTip);
    // The destroy notify deletes the ClickTarget when the handler is disconnected or the item is
    // finalised.
    g_signal_connect_data(
        mi, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
        G_CALLBACK(+[](DbusmenuMenuitem*, guint, gpointer data) {
          auto* target = static_cast<ClickTarget*>(data);
          target->tray->pushClick(target->item);
        }),
        new ClickTarget{this, e.item},
        [](gpointer data, GClosure*) { delete static_cast<ClickTarget*>(data); },
        GConnectFlags{});
    dbusmenu_menuitem_child_append(root_, mi);
    // The parent holds its own reference after child_append, so root_ keeps every item alive.
    g_object_unref(mi);
    if (e.separatorAfter) {
      DbusmenuMenuitem* sep = dbusmenu_menuitem_new();
      dbusmenu_menuitem_property_set(sep, DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
      dbusmenu_menuitem_child_append(root_, sep);
      g_object_unref(sep);
    }
  }
  menu_ = dbusmenu_server_new(kMenuPath);
  dbusmenu_server_set_root(menu_, root_);
}

void SniTray::onNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* tray = static_cast<SniTray*>(self);
  tray->nameOwned_ = true;
  // The watcher may already be there; if not, onWatcherAppeared registers later.
  if (tray->watcherPresent_) tray->registerWithWatcher();
}

void SniTray::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* tray = static_cast<SniTray*>(self);
  tray->watcherPresent_ = true;
  // nameOwned_ stays true after the first acquisition, so a watcher that comes back gets a fresh
  // registration.
  if (tray->nameOwned_) tray->registerWithWatcher();
}

void SniTray::onWatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<SniTray*>(self)->watcherPresent_ = false;
}

void SniTray::registerWithWatcher() {
  g_dbus_connection_call(bus_, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                         g_variant_new("(s)", busName_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kRegisterTimeoutMs, nullptr,
                         onRegistered, this);
}

void SniTray::onRegistered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) {
    // ready_ stays false, so no click thread is started by this reply.
    g_error_free(error);  // a watcher that appears later gets the item again
    return;
  }
  static_cast<SniTray*>(self)->markReady();
}

void SniTray::markReady() {
  // Only the first success starts the click thread; later re-registrations do nothing here.
  if (ready_) return;
  ready_ = true;
  app_.trayReady.store(true);
  clickThread_ = std::thread([this] { clickLoop(); });
}

void SniTray::pushClick(TrayItem item) {
  {
    MutexLock lock(clickMu_);
    clicks_.push_back(item);
  }
  // Clicks queued before markReady wait until the click thread starts.
  clickCv_.notify_one();
}

void SniTray::clickLoop() {
  for (;;) {
    TrayItem item;
    {
      MutexLock lock(clickMu_);
      clickCv_.wait(clickMu_, [this]() NO_THREAD_SAFETY_ANALYSIS {
        return stopping_ || !clicks_.empty();
      });
      // Once stopping_ is set, the thread returns and any clicks still queued are dropped.
      if (stopping_) return;
      item = clicks_.front();
      clicks_.pop_front();
    }
    // Runs outside the lock, so new clicks can be queued while one is handled.
    handleClick(item);
  }
}

void SniTray::handleClick(TrayItem item) {
  switch (item) {
    case TrayItem::kOpenDashboard:
      if (app_.ctx() == nullptr) return;  // the window doesn't exist yet
      app_.SetCompact(false);
      app_.ShowWindow();
      return;
    case TrayItem::kCompactWidget:
      if (app_.ctx() == nullptr) return;
      app_.SetCompact(true);
      app_.ShowWindow();
      return;
    case TrayItem::kResetSession:
      app_.resetSession();
      return;
    case TrayItem::kQuit:
      app_.trayQuit();
      return;
  }
}

}  // namespace sorvik
