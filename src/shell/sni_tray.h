// The tray icon on Linux desktops: a StatusNotifierItem with a com.canonical.dbusmenu menu
// (libdbusmenu-glib), run on a thread of its own with its own main context. It registers with
// the StatusNotifierWatcher whenever one appears (again), and does nothing, quietly, while
// there is none or no session bus at all. Menu clicks are handled one at a time on a click
// thread. setTooltip and quit may be called from any thread.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "core/mutex.h"
#include "core/shell.h"

typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace sorvik {

class App;
class SniItem;

enum class TrayItem { kOpenDashboard = 1, kCompactWidget, kResetSession, kQuit };

class SniTray final : public Tray {
 public:
  explicit SniTray(App& app);
  ~SniTray() override;
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  void start();  // starts the tray thread
  void setTooltip(const std::string& text) override;
  void quit() override;
  void join();  // after quit: waits for the tray and click threads

 private:
  void run();
  void buildMenu();
  void registerWithWatcher();
  void markReady();
  void pushClick(TrayItem item) EXCLUDES(clickMu_);
  void clickLoop() EXCLUDES(clickMu_);
  void handleClick(TrayItem item);
  static void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void onWatcherVanished(GDBusConnection*, const gchar*, gpointer self);
  static void onNameAcquired(GDBusConnection*, const gchar*, gpointer self);
  static void onRegistered(GObject* source, GAsyncResult* result, gpointer self);

  App& app_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::unique_ptr<SniItem> item_;
  // Tray thread only:
  GDBusConnection* bus_ = nullptr;
  DbusmenuServer* menu_ = nullptr;
  DbusmenuMenuitem* root_ = nullptr;
  std::string busName_;
  bool nameOwned_ = false;
  bool watcherPresent_ = false;
  bool ready_ = false;

  Mutex clickMu_;
  std::condition_variable_any clickCv_;
  std::deque<TrayItem> clicks_ GUARDED_BY(clickMu_);
  bool stopping_ GUARDED_BY(clickMu_) = false;

  std::atomic<bool> quitRequested_{false};
  std::thread thread_;
  std::thread clickThread_;
};

}  // namespace sorvik
