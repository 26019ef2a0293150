// The browser mode's guards as pure functions, and the token file on a real disk.
#include "shell/browser_security.h"

#include <sys/stat.h>

#include "gtest/gtest.h"
#include "test_support.h"

namespace sorvik::test {
namespace {

TEST(WebAddress, Parses) {
  struct Case {
    std::string text;
    bool ok;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {"", true, "127.0.0.1", 47474},          {"127.0.0.1:0", true, "127.0.0.1", 0},
      {"localhost:8080", true, "localhost", 8080}, {"[::1]:9000", true, "::1", 9000},
      {"0.0.0.0:80", true, "0.0.0.0", 80},     {"10.1.2.3", true, "10.1.2.3", 47474},
      {":5000", true, "127.0.0.1", 5000},      {"::1:80", false, "", 0},
      {"host:99999", false, "", 0},            {"host:x", false, "", 0},
      {"a b:80", false, "", 0},                {"[::1", false, "", 0},
  };
  for (const Case& c : cases) {
    const auto a = parseWebAddress(c.text);
    // The ASSERT stops the test before a is dereferenced when a text is wrongly accepted or
    // rejected.
    ASSERT_EQ(a.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
  }
}

// Loopback covers the whole 127.x.x.x block, ::1 and localhost in any letter case, but not
// wildcard addresses.
TEST(WebAddress, LoopbackAndDashboardUrl) {
  for (const char* h : {"127.0.0.1", "127.9.9.9", "::1", "localhost", "LOCALHOST"}) {
    EXPECT_TRUE(isLoopbackHost(h)) << h;
  }
  for (const char* h : {"0.0.0.0", "::", "10.0.0.1", "example.com", "128.0.0.1"}) {
    EXPECT_FALSE(isLoopbackHost(h)) << h;
  }
  EXPECT_EQ(dashboardUrl({"127.0.0.1", 5}, "ab"), "http://127.0.0.1:5/?token=ab");
  EXPECT_EQ(dashboardUrl({"0.0.0.0", 5}, "ab"), "http://127.0.0.1:5/?token=ab");
  EXPECT_EQ(dashboardUrl({"::1", 5}, "ab"), "http://[::1]:5/?token=ab");
}

TEST(RequestGuards, HostHeader) {
  const WebAddress loop{"127.0.0.1", 4000};
  const WebAddress any{"0.0.0.0", 4000};
  struct Case {
    std::string host;
    bool loopAllowed, anyAllowed;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:4000", true, true},  {"localhost:4000", true, true},
      {"LocalHost:4000", true, true},  {"[::1]:4000", true, true},
      {"127.0.0.1:4001", false, false}, {"127.0.0.1", false, false},
      {"evil.example:4000", false, false}, {"evil.example", false, false},
      {"192.168.1.5:4000", false, true}, {"", false, false},
      {"[::1]", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostAllowed(c.host, loop), c.loopAllowed) << c.host;
    EXPECT_EQ(hostAllowed(c.host, any), c.anyAllowed) << c.host;
  }
}

TEST(RequestGuards, OriginCookieBearerAndTokenComparison) {
  EXPECT_TRUE(originAllowed("http://127.0.0.1:4000", "127.0.0.1:4000"));
  EXPECT_FALSE(originAllowed("http://evil.example", "127.0.0.1:4000"));
  EXPECT_FALSE(originAllowed("null", "127.0.0.1:4000"));
  EXPECT_FALSE(originAllowed("https://127.0.0.1:4000", "127.0.0.1:4000"));

  EXPECT_EQ(cookieValue("a=1; sorvik_token=xyz; b=2", kTokenCookie), "xyz");
  EXPECT_EQ(cookieValue("sorvik_tokenx=1", kTokenCookie), std::nullopt);
  EXPECT_EQ(bearerToken("Bearer abc"), "abc");
  EXPECT_EQ(bearerToken("bearer abc"), "abc");
  EXPECT_EQ(bearerToken("Basic abc"), std::nullopt);

  EXPECT_TRUE(tokensEqual("abcd", "abcd"));
  EXPECT_FALSE(tokensEqual("abcd", "abce"));
  EXPECT_FALSE(tokensEqual("abcd", "abc"));
  // Two empty strings do not compare equal, so an empty token never authenticates.
  EXPECT_FALSE(tokensEqual("", ""));
}

// The token is 64 lowercase hex characters, stored in web-token with mode 0600, reused on the next
// load and different in another folder.
TEST(AccessToken, MadeOnceKeptPrivateAndReused) {
  TempDir dir;
  const auto first = loadOrCreateToken(dir.path());
  ASSERT_TRUE(first.isOk()) << *first.error;
  EXPECT_EQ(first.value.size(), 64u);
  EXPECT_EQ(first.value.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(dir.file("web-token").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(loadOrCreateToken(dir.path()).value, first.value);

  TempDir other;  // a different folder gets a different token
  EXPECT_NE(loadOrCreateToken(other.path()).value, first.value);

  // A file whose content is not a token is replaced with a fresh one rather than rejected.
  writeFile(dir.file("web-token"), "not a token");  // damaged: replaced by a fresh one
  const auto fresh = loadOrCreateToken(dir.path());
  EXPECT_EQ(fresh.value.size(), 64u);
  EXPECT_NE(fresh.value, first.value);
}

}  // namespace
}  // namespace sorvik::test
