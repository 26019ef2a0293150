// The browser mode's guards: the listening address, the access token (kept in the data
// folder), and the checks on each request's token, Host and Origin. Pure functions apart from
// the token file; callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sorvik {

constexpr int kDefaultWebPort = 47474;
constexpr std::string_view kTokenCookie = "sorvik_token";

struct WebAddress {
  std::string host;  // without brackets: "127.0.0.1", "::1", "0.0.0.0"
  int port = kDefaultWebPort;
};

// "" → 127.0.0.1:47474; "HOST:PORT", "[V6]:PORT", "HOST" (default port). Port 0 picks a free one.
std::optional<WebAddress> parseWebAddress(std::string_view text);

bool isLoopbackHost(std::string_view host);
bool isWildcardHost(std::string_view host);  // "0.0.0.0", "::"

// "host:port" as it appears in a URL or Host header ("[::1]:80" for IPv6).
std::string hostPort(std::string_view host, int port);

// The address a local browser opens: a wildcard bind is reached through 127.0.0.1.
std::string dashboardUrl(const WebAddress& bound, const std::string& token);

// The token file "web-token" in `dataDir`: 64 hex digits, mode 0600, created on first use.
Result<std::string> loadOrCreateToken(const std::string& dataDir);

// Equality in time independent of where the texts differ.
bool tokensEqual(std::string_view a, std::string_view b);

// The value of cookie `name` in a Cookie header.
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

// The token of an "Authorization: Bearer TOKEN" header.
std::optional<std::string> bearerToken(std::string_view authorization);

// Host header check against DNS rebinding: the bound address, localhost, 127.0.0.1 or [::1],
// each with the bound port. A wildcard bind also accepts any IP literal with the port (a name
// that rebinding could have pointed at us is never an IP literal).
bool hostAllowed(std::string_view hostHeader, const WebAddress& bound);

// A state-changing request's Origin, when present, must be the page's own: "http://" + Host.
bool originAllowed(std::string_view origin, std::string_view hostHeader);

}  // namespace sorvik
