/*
 * Publishes the tray icon as a StatusNotifierItem on D-Bus. exportOn registers the object with a
 * vtable: getProperty answers each property read, and callMethod accepts every method call without
 * acting. The icon pixmaps are built once at construction and shared by reference in IconPixmap
 * and ToolTip. setToolTip stores the text under the mutex and queues a NewToolTip signal on the
 * tray's main context, after which hosts read ToolTip again through getProperty.
 */
#include "shell/sni_item.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/app.h"
#include "shell/tray_icon.h"

namespace sorvik {

namespace {
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr int kLargestTrayPixmap = 64;  // larger ones only make every property read heavier

// Parsed by interfaceInfo; its property names must match the strings getProperty compares.
constexpr char kIntrospection[] = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
</node>)xml";

GDBusInterfaceInfo* interfaceInfo() {
  // Parsed on first use and never freed, so the returned info stays valid for every later
  // registration.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node->interfaces[0];
}

// One icon image as the item's pixmap: width, height and ARGB32 pixels in network byte order.
bool addPixmap(GVariantBuilder* out, std::string_view png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return false;
  // Both write and close must succeed; close completes the decoding before the pixbuf is read.
  const bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                          png.size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pb != nullptr) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    // Four bytes per pixel; e.g. a 16x16 image gives 1024 bytes.
    GByteArray* argb = g_byte_array_sized_new(static_cast<guint>(w * h * 4));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Rows are stepped by rowstride, since pixbuf rows may be padded beyond width times
        // channels.
        const guchar* p = px + y * stride + x * channels;
        // An RGBA pixel (r,g,b,a) is reordered to (a,r,g,b); an image with three channels gets
        // full opacity, 255.
        const guchar pixel[4] = {channels == 4 ? p[3] : guchar{255}, p[0], p[1], p[2]};
        g_byte_array_append(argb, pixel, 4);
      }
    }
    // The bytes are copied into the variant, so the array can be released right after.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb->data, argb->len, 1);
    g_variant_builder_add(out, "(ii@ay)", w, h, bytes);
    g_byte_array_unref(argb);
  }
  g_object_unref(loader);
  // Reports whether the image decoded; buildPixmaps ignores the answer, so an image that fails is
  // simply left out.
  return pb != nullptr;
}

GVariant* buildPixmaps() {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  for (const TrayIconImage& img : trayIconImages()) {
    // Images whose size exceeds kLargestTrayPixmap are left out of the array.
    if (img.size <= kLargestTrayPixmap) addPixmap(&b, img.png);
  }
  // Sinks the floating reference so pixmaps_ owns one; property reads then hand out extra
  // references instead of rebuilding the array.
  return g_variant_ref_sink(g_variant_builder_end(&b));
}

// A new empty array on each read.
GVariant* emptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

SniItem::SniItem(GMainContext* trayContext)
    : context_(trayContext), pixmaps_(buildPixmaps()), toolTip_(kAppTitle) {}

SniItem::~SniItem() {
  unexport();
  g_variant_unref(pixmaps_);
}

bool SniItem::exportOn(GDBusConnection* bus) {
  // Static so the table outlives the registration; there is no setter, since every property is
  // read-only.
  static const GDBusInterfaceVTable vtable = {callMethod, getProperty, nullptr, {}};
  // Registered with this as user data and no free function, so the item must stay alive until
  // unexport, which the destructor calls.
  registration_ = g_dbus_connection_register_object(bus, kItemPath, interfaceInfo(), &vtable,
                                                    this, nullptr, nullptr);
  if (registration_ == 0) return false;
  bus_ = bus;
  return true;
}

void SniItem::unexport() {
  // A second call does nothing, since registration_ is reset to 0.
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
  registration_ = 0;
  bus_ = nullptr;
}

void SniItem::setToolTip(const std::string& text) {
  {
    MutexLock lock(mu_);
    // Unchanged text sends no signal.
    if (text == toolTip_) return;
    toolTip_ = text;
  }
  // The signal is queued on context_ rather than emitted here, so it goes out from whichever
  // thread runs the tray's context.
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer self) -> gboolean {
        static_cast<SniItem*>(self)->publishToolTip();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
}

void SniItem::publishToolTip() {
  // Before exportOn or after unexport, the text is kept but nothing is announced.
  if (bus_ == nullptr) return;
  g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, "NewToolTip", nullptr,
                                nullptr);
}

// The tool tip's first line is its title and the rest its body, so hosts show the program's
// name above the live rates.
GVariant* SniItem::toolTipValue() {
  std::string text;
  {
    MutexLock lock(mu_);
    text = toolTip_;
  }
  // e.g. "Sorvik\nDown 1 MB/s" gives title "Sorvik" and body "Down 1 MB/s"; without a newline the
  // whole text becomes the title and the body is empty.
  const size_t nl = text.find('\n');
  const std::string title = text.substr(0, nl);
  const std::string body = nl == std::string::npos ? "" : text.substr(nl + 1);
  return g_variant_new("(s@a(iiay)ss)", "", g_variant_ref(pixmaps_), title.c_str(), body.c_str());
}

GVariant* SniItem::getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* property, GError** error, gpointer self) {
  auto* item = static_cast<SniItem*>(self);
  const std::string p = property;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string("sorvik-bandwidth-meter");
  if (p == "Title") return g_variant_new_string(kAppTitle);
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "WindowId") return g_variant_new_int32(0);
  // The icon names are empty, so only the pixmaps carry an image.
  if (p == "IconName" || p == "AttentionIconName" || p == "OverlayIconName") {
    return g_variant_new_string("");
  }
  if (p == "IconPixmap") return g_variant_ref(item->pixmaps_);
  if (p == "AttentionIconPixmap" || p == "OverlayIconPixmap") return emptyPixmaps();
  if (p == "ToolTip") return item->toolTipValue();
  // Together with Menu, tells hosts to open the menu at kMenuPath on a click.
  if (p == "ItemIsMenu") return g_variant_new_boolean(TRUE);
  if (p == "Menu") return g_variant_new_object_path(kMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

// The menu opens on either click (ItemIsMenu); the item itself has no action of its own.
void SniItem::callMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer) {
  // Every method, Activate and ContextMenu alike, receives an empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace sorvik
