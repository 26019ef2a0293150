/*
 * Parses the listening address, builds the dashboard URL, keeps the random access token in a file
 * in the data folder, and checks each request's token, Host and Origin. Address parsing and the
 * Host check share splitHostPort, which separates a bracketed IPv6 host, or a host with at most
 * one colon, from an optional port. loadOrCreateToken reuses the token file only when
 * readTokenFile accepts it; otherwise it draws new random bytes and writes them through
 * writeTokenFile, which removes the old file first.
 */
#include "shell/browser_security.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace sorvik {
namespace {

// 32 random bytes, stored and compared as 64 lowercase hex digits.
constexpr size_t kTokenBytes = 32;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Five digits at most keeps the sum from overflowing; "65536" passes the digit loop and fails the
// range check, while "0" is accepted.
std::optional<int> parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

// Splits "host:port" / "[v6]:port" / "host"; the port is nullopt when absent.
bool splitHostPort(std::string_view text, std::string& host, std::optional<int>& port,
                   bool& portGiven) {
  std::string_view rest;
  // For "[::1]:8080" the host is "::1" and rest is ":8080"; anything after ']' other than a colon
  // and a port fails below.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(text.substr(1, close - 1));
    rest = text.substr(close + 1);
  } else {
    const size_t colon = text.rfind(':');
    // More than one colon without brackets is refused, so "::1" must be written "[::1]".
    if (colon != std::string_view::npos && text.find(':') != colon) return false;  // bare IPv6
    host = std::string(text.substr(0, colon));
    // rest keeps its leading colon, so "host:" counts as a given port with empty port text, which
    // parsePort rejects.
    rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
  }
  portGiven = !rest.empty();
  if (!portGiven) return true;
  if (rest.front() != ':') return false;
  port = parsePort(rest.substr(1));
  return port.has_value();
}

// True only for text inet_pton parses as a complete IPv4 or IPv6 address; buf is large enough for
// either form.
bool isIpLiteral(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Colons are allowed because an unbracketed IPv6 host such as "::1" reaches this check.
bool validHostName(const std::string& host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':';
  });
}

std::string hexEncode(const unsigned char* bytes, size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// Exactly 64 characters from 0-9 and a-f; uppercase hex is refused, so only the form hexEncode
// writes is accepted.
bool isTokenText(const std::string& s) {
  return s.size() == kTokenBytes * 2 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); });
}

std::optional<std::string> readTokenFile(const std::string& path) {
  // O_NOFOLLOW makes the open fail when path is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Room for the 64 digits plus two bytes, so a trailing LF or CRLF still fits before trimming.
  std::string text(kTokenBytes * 2 + 2, '\0');
  ssize_t n = -1;
  // Only a regular file owned by the effective user is read; otherwise n stays -1 and the caller
  // makes a new token. Group and other permission bits are cleared before reading.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    n = ::read(fd, text.data(), text.size());
  }
  ::close(fd);
  if (n < 0) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!isTokenText(text)) return std::nullopt;
  return text;
}

Status writeTokenFile(const std::string& path, const std::string& token) {
  ::unlink(path.c_str());  // an unusable file from before (wrong owner, garbage) is replaced
  // O_EXCL makes the open fail instead of reusing anything that appears at path between the unlink
  // and this call.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::fail("cannot create " + path + ": " + std::strerror(errno));
  const std::string bytes = token + "\n";
  // A short write or a failed fsync is reported as failure; the file is left in place.
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return Status::fail("cannot write " + path);
  return Status::ok();
}

}  // namespace

std::optional<WebAddress> parseWebAddress(std::string_view text) {
  WebAddress addr;
  if (text.empty()) {
    addr.host = "127.0.0.1";
    return addr;
  }
  std::optional<int> port;
  bool portGiven = false;
  if (!splitHostPort(text, addr.host, port, portGiven)) return std::nullopt;
  if (addr.host.empty()) addr.host = "127.0.0.1";
  if (!validHostName(addr.host)) return std::nullopt;
  if (portGiven) addr.port = *port;
  return addr;
}

// Case-insensitive: "LOCALHOST", any 127.x.y.z address and ::1 all count as loopback.
bool isLoopbackHost(std::string_view host) {
  const std::string h = lower(host);
  if (h == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, h.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool isWildcardHost(std::string_view host) { return host == "0.0.0.0" || host == "::"; }

// Any colon marks IPv6 and adds brackets: ("::1", 80) gives "[::1]:80".
std::string hostPort(std::string_view host, int port) {
  const bool v6 = host.find(':') != std::string_view::npos;
  return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
}

std::string dashboardUrl(const WebAddress& bound, const std::string& token) {
  const std::string host = isWildcardHost(bound.host) ? "127.0.0.1" : bound.host;
  return "http://" + hostPort(host, bound.port) + "/?token=" + token;
}

Result<std::string> loadOrCreateToken(const std::string& dataDir) {
  // An existing folder is accepted as it is; its mode is not changed.
  if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Result<std::string>::fail("cannot create " + dataDir + ": " + std::strerror(errno));
  }
  const std::string path = dataDir + "/web-token";
  if (auto existing = readTokenFile(path)) return Result<std::string>::ok(*existing);
  unsigned char bytes[kTokenBytes];
  // Without flags getrandom waits until the kernel's pool is ready; anything short of 32 bytes
  // counts as failure.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    return Result<std::string>::fail("no random bytes for the access token");
  }
  const std::string token = hexEncode(bytes, sizeof bytes);
  const Status written = writeTokenFile(path, token);
  if (!written.isOk()) return Result<std::string>::fail(*written.error);
  return Result<std::string>::ok(token);
}

bool tokensEqual(std::string_view a, std::string_view b) {
  // Every byte of the longer text is visited, so the time tells only the lengths apart.
  const size_t n = std::max(a.size(), b.size());
  // A length mismatch sets diff up front, and the shorter text is padded with zero bytes so the
  // loop count depends only on the longer length.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  // Two empty texts are never equal, so an empty token never authorises.
  return diff == 0 && !a.empty();
}

// Pairs are split on ';' with leading spaces trimmed; the first pair whose name matches exactly
// wins, a pair without '=' is skipped, and an empty value gives an empty string rather than
// nullopt.
std::optional<std::string> cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
  }
  return std::nullopt;
}

std::optional<std::string> bearerToken(std::string_view authorization) {
  // The scheme matches case-insensitively; "Bearer " with nothing after it is too short and gives
  // nullopt.
  constexpr std::string_view kScheme = "bearer ";
  if (authorization.size() <= kScheme.size() ||
      lower(authorization.substr(0, kScheme.size())) != kScheme) {
    return std::nullopt;
  }
  std::string_view token = authorization.substr(kScheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  return std::string(token);
}

bool hostAllowed(std::string_view hostHeader, const WebAddress& bound) {
  std::string host;
  std::optional<int> port;
  bool portGiven = false;
  if (!splitHostPort(hostHeader, host, port, portGiven)) return false;
  // A Host header without a port means port 80, so a server bound elsewhere needs the port written
  // out, for example "localhost:47474".
  if ((portGiven ? *port : 80) != bound.port) return false;
  host = lower(host);
  // Both sides are lowercased, so "LOCALHOST:47474" and a bound host in any case match.
  if (host == "localhost" || host == "127.0.0.1" || host == "::1" || host == lower(bound.host)) {
    return true;
  }
  // Only a wildcard bind accepts other IP literals, such as a LAN address; any other name fails
  // here.
  return isWildcardHost(bound.host) && isIpLiteral(host);
}

bool originAllowed(std::string_view origin, std::string_view hostHeader) {
  return lower(origin) == "http://" + lower(hostHeader);
}

}  // namespace sorvik
