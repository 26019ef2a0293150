/*
 * Hands links and paths to the desktop through GIO without waiting for an answer. Web links go to
 * the default handler for their URI. Paths go first to the FileManager1 D-Bus service; when there
 * is no session bus, or the call ends in any error, the folder's URI goes to the default handler
 * instead. Replies are checked only so they can be freed.
 */
#include "shell/desktop_links.h"

#include <gio/gio.h>

#include <filesystem>

#include "shell/session_bus.h"

namespace sorvik {

namespace {
// A call that gets no answer within 3000 ms ends with an error and so also falls back to the
// default handler.
constexpr int kFileManagerTimeoutMs = 3000;

bool startsWithNoCase(const std::string& s, const char* prefix) {
  return g_ascii_strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

void ignoreLaunch(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  g_app_info_launch_default_for_uri_finish(result, &error);
  if (error != nullptr) g_error_free(error);
}

void launchDefault(const std::string& uri) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, ignoreLaunch, nullptr);
}

// Allocated for each D-Bus call and deleted by its callback, carrying the folder URI to the
// fallback.
struct FileManagerRequest {
  std::string folderUri;
};

void fileManagerAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<FileManagerRequest*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) {
    // Any D-Bus failure, including a timeout or no file manager on the bus, opens the folder with
    // the default handler.
    g_error_free(error);
    launchDefault(request->folderUri);
  }
  delete request;
}

std::string fileUri(const std::string& path) {
  // g_filename_to_uri fails for relative paths, and the empty result makes showInFileManager give
  // up.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}
}  // namespace

bool isWebLink(const std::string& uri) {
  return startsWithNoCase(uri, "http://") || startsWithNoCase(uri, "https://");
}

void openWebLink(const std::string& uri) {
  if (isWebLink(uri)) launchDefault(uri);
}

void showInFileManager(const std::string& path) {
  std::error_code ec;
  const bool isDir = std::filesystem::is_directory(path, ec);
  const std::string folder = isDir ? path : std::filesystem::path(path).parent_path().string();
  const std::string target = fileUri(path), folderUri = fileUri(folder);
  if (target.empty() || folderUri.empty()) return;
  GDBusConnection* bus = sessionBus();
  if (bus == nullptr) {
    launchDefault(folderUri);
    return;
  }
  // A null-terminated array for the "^as" argument; the empty string that follows is the startup
  // id.
  const char* uris[] = {target.c_str(), nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", isDir ? "ShowFolders" : "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr,
                         fileManagerAnswered, new FileManagerRequest{folderUri});
}

}  // namespace sorvik
