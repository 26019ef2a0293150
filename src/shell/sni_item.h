// The StatusNotifierItem D-Bus object of the tray: its properties (icon pixmaps, tool tip,
// menu path) and methods. Lives on the tray thread; the tool tip text may be changed from any
// thread and is published with the NewToolTip signal on the tray's main context.
#pragma once

#include <gio/gio.h>

#include <string>

#include "core/mutex.h"

namespace sorvik {

inline constexpr char kItemPath[] = "/StatusNotifierItem";
inline constexpr char kMenuPath[] = "/MenuBar";

class SniItem {
 public:
  explicit SniItem(GMainContext* trayContext);
  ~SniItem();
  SniItem(const SniItem&) = delete;
  SniItem& operator=(const SniItem&) = delete;

  // Tray thread: exports the object on the bus; false when it can't.
  bool exportOn(GDBusConnection* bus);
  void unexport();

  // Any thread.
  void setToolTip(const std::string& text) EXCLUDES(mu_);

 private:
  static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* property, GError** error, gpointer self);
  static void callMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                         gpointer self);
  GVariant* toolTipValue() EXCLUDES(mu_);
  void publishToolTip();  // tray thread

  GMainContext* context_;
  GVariant* pixmaps_ = nullptr;  // a(iiay), built once
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  Mutex mu_;
  std::string toolTip_ GUARDED_BY(mu_);
};

}  // namespace sorvik
