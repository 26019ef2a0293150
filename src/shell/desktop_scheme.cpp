/*
 * Registers the sorvik scheme on a WebKit context and answers each request from the embedded asset
 * table. A path with no asset is finished with a not-found error. A found asset is streamed
 * straight from memory, with its content type, length and caching headers. The scheme is also
 * registered as secure and CORS-enabled.
 */
#include "shell/desktop_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/embedded_assets.h"

namespace sorvik {

namespace {
constexpr char kScheme[] = "sorvik";

void servePage(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is served as the root, "/".
  const EmbeddedAsset* asset = findAsset(path != nullptr ? path : "/");
  if (asset == nullptr) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The assets live for the whole program, so the stream borrows them.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
  const std::string type(asset->contentType);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  // The headers repeat type and length; no-cache makes every load ask again, and nosniff stops the
  // view from guessing another type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Length",
                              std::to_string(asset->bytes.size()).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only this function's own references are dropped, after the request has been finished.
  g_object_unref(response);
  g_object_unref(stream);
}
}  // namespace

void registerPageScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, servePage, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace sorvik
