// The browser mode of the real program over real HTTP on 127.0.0.1: the token, Host and Origin
// guards, the page, the operations and their error answers, the CSV download and the life cycle.
#include <signal.h>

#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "browser_harness.h"
#include "gtest/gtest.h"
#include "shell/browser_shell.h"

namespace sorvik::test {
namespace {

using nlohmann::json;

// Each test starts a fresh program with its own data and runtime folders, listening on loopback;
// tests that need other launch options build their own ProgramProcess instead.
class BrowserModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the program pick any free port, so the real port is read back from the dashboard
    // line rather than assumed.
    program_ = std::make_unique<ProgramProcess>(data_.path(), runtime_.path(),
                                                std::vector<std::string>{"--web=127.0.0.1:0"});
    auto d = program_->waitForDashboard();
    // The ASSERT in SetUp stops the test body from running, so dash_ is used only once a dashboard
    // line has been parsed; the captured output shows why startup failed.
    ASSERT_TRUE(d) << "no dashboard line; output: " << program_->output();
    dash_ = *d;
  }

  HttpResponse get(const std::string& target, std::map<std::string, std::string> headers = {}) {
    HttpRequest req;
    req.target = target;
    req.headers = std::move(headers);
    return httpCall(dash_.port, req);
  }
  // The bearer header and the cookie are the two credential forms the cases below mix, showing
  // that either one alone is accepted.
  std::string bearer() const { return "Bearer " + dash_.token; }
  std::string cookie() const { return "sorvik_token=" + dash_.token; }
  // The host:port a same-origin page would name, used to build an allowed Origin.
  std::string self() const { return "127.0.0.1:" + std::to_string(dash_.port); }

  TempDir data_, runtime_;
  std::unique_ptr<ProgramProcess> program_;
  Dashboard dash_;
};

TEST_F(BrowserModeTest, DashboardLineNamesLoopbackAndKeepsTheTokenAcrossRestarts) {
  EXPECT_EQ(dash_.line, "Dashboard: http://127.0.0.1:" + std::to_string(dash_.port) +
                            "/?token=" + dash_.token);
  // 64 characters, the same length loadOrCreateToken is held to in the security tests.
  EXPECT_EQ(dash_.token.size(), 64u);
  // A SIGTERM must end with exit status 0, and a new process on the same data folder must read the
  // same token back from disk, so a saved dashboard address keeps working after a restart.
  program_->signal(SIGTERM);
  ASSERT_EQ(program_->waitExit(10000), 0);
  ProgramProcess again(data_.path(), runtime_.path(), {"--web=127.0.0.1:0"});
  const auto d2 = again.waitForDashboard();
  ASSERT_TRUE(d2);
  EXPECT_EQ(d2->token, dash_.token);
}

TEST_F(BrowserModeTest, EveryRequestNeedsTheTokenAndAnAllowedHost) {
  const std::string port = std::to_string(dash_.port);
  struct Case {
    std::string target;
    std::map<std::string, std::string> headers;
    int status;
    std::string contentType;  // prefix, "" = don't care
  };
  // The rows cover no credentials, a wrong token of the right length, each guarded path, each
  // credential form, a 404 for an unknown asset only after authentication, and Host values:
  // loopback names on the bound port pass, while a foreign name or another port gets 403 even with
  // a valid token.
  const std::vector<Case> cases = {
      {"/", {}, 401, ""},
      {"/?token=" + std::string(64, '0'), {}, 401, ""},
      {"/assets/app.js", {}, 401, ""},
      {"/api/ping", {}, 401, "application/json"},
      {"/api/ping", {{"Authorization", "Bearer nope"}}, 401, "application/json"},
      {"/", {{"Cookie", cookie()}}, 200, "text/html"},
      {"/assets/app.js", {{"Cookie", cookie()}}, 200, "text/javascript"},
      {"/assets/app.css", {{"Authorization", bearer()}}, 200, "text/css"},
      {"/assets/missing.js", {{"Authorization", bearer()}}, 404, ""},
      {"/api/ping", {{"Authorization", bearer()}}, 200, "application/json"},
      {"/api/ping", {{"Authorization", bearer()}, {"Host", "localhost:" + port}}, 200, ""},
      {"/api/ping", {{"Authorization", bearer()}, {"Host", "[::1]:" + port}}, 200, ""},
      {"/api/ping", {{"Authorization", bearer()}, {"Host", "evil.example"}}, 403, ""},
      {"/", {{"Cookie", cookie()}, {"Host", "evil.example:" + port}}, 403, ""},
      {"/api/ping", {{"Authorization", bearer()}, {"Host", "127.0.0.1:1"}}, 403, ""},
  };
  for (const Case& c : cases) {
    const HttpResponse r = get(c.target, c.headers);
    // The map orders keys, so begin() is the alphabetically first header; for rows with
    // Authorization and Host the trace shows the bearer value.
    SCOPED_TRACE(c.target + " " + (c.headers.empty() ? "" : c.headers.begin()->second));
    EXPECT_EQ(r.status, c.status);
    if (!c.contentType.empty()) {
      // rfind(prefix, 0) == 0 is a starts-with test, so a value such as "text/html; charset=utf-8"
      // matches "text/html".
      EXPECT_EQ(r.header("content-type").rfind(c.contentType, 0), 0u);
    }
  }
}

TEST_F(BrowserModeTest, TokenInTheAddressBecomesACookieAndIsDroppedFromTheUrl) {
  // A token in the query is answered with a 303 to "/" that moves it into a cookie, so the token
  // does not remain in the address.
  const HttpResponse first = get("/?token=" + dash_.token);
  ASSERT_EQ(first.status, 303);
  EXPECT_EQ(first.header("location"), "/");
  const std::string setCookie = first.header("set-cookie");
  EXPECT_NE(setCookie.find(cookie()), std::string::npos);
  EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);

  // Only the name=value part before the first ';' is sent back, as a browser would, showing that
  // the cookie itself authenticates.
  const HttpResponse page = get("/", {{"Cookie", setCookie.substr(0, setCookie.find(';'))}});
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<div id=\"app\">"), std::string::npos);
  // Everything is denied by default, scripts load only from the same origin, and eval stays
  // disallowed.
  const std::string csp = page.header("content-security-policy");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
}

TEST_F(BrowserModeTest, ApiAnswersAreNeverCached) {
  // The JSON ping, the CSV download and the POST operation below must all carry no-store.
  for (const char* target : {"/api/ping", "/api/export.csv"}) {
    EXPECT_EQ(get(target, {{"Authorization", bearer()}}).header("cache-control"), "no-store");
  }
  EXPECT_EQ(apiCall(dash_, "GetSettings", "[]").header("cache-control"), "no-store");
}

// A cookie alone is not enough for a POST: a foreign Origin and the literal "null" Origin both get
// 403. IsCompact still reads false afterwards, so the refused calls changed nothing; the same
// request with the program's own Origin then succeeds and flips the setting.
TEST_F(BrowserModeTest, CrossOriginPostIsRefusedAndChangesNothing) {
  HttpRequest req;
  req.method = "POST";
  req.target = "/api/SetCompact";
  req.body = "[true]";
  req.headers = {{"Cookie", cookie()}, {"Origin", "http://evil.example"}};
  EXPECT_EQ(httpCall(dash_.port, req).status, 403);
  req.headers["Origin"] = "null";
  EXPECT_EQ(httpCall(dash_.port, req).status, 403);
  EXPECT_EQ(apiCall(dash_, "IsCompact", "[]").body, "false");

  req.headers["Origin"] = "http://" + self();
  EXPECT_EQ(httpCall(dash_.port, req).status, 200);
  EXPECT_EQ(apiCall(dash_, "IsCompact", "[]").body, "true");
}

TEST_F(BrowserModeTest, UndecodableArgumentsAnswer400AndChangeNothing) {
  // The API answer and the raw file bytes are both snapshotted, so the test can show that neither
  // the settings in memory nor the file on disk changed.
  const HttpResponse before = apiCall(dash_, "GetSettings", "[]");
  ASSERT_EQ(before.status, 200);
  const std::string fileBefore = readFileOrEmpty(data_.file("data.json"));
  // A wrong field type, an object instead of an argument array, truncated JSON and a bare string:
  // each must get 400 with a JSON error object.
  for (const char* args : {"[{\"monthlyCapGB\":\"lots\"}]", "{}", "[1,", "\"x\""}) {
    const HttpResponse r = apiCall(dash_, "SaveSettings", args);
    EXPECT_EQ(r.status, 400) << args;
    // With allow_exceptions set to false, parse returns a discarded value instead of throwing, so
    // a body that is not JSON fails this check instead of aborting the test.
    EXPECT_TRUE(json::parse(r.body, nullptr, false).contains("error")) << r.body;
  }
  EXPECT_EQ(apiCall(dash_, "GetSettings", "[]").body, before.body);
  EXPECT_EQ(readFileOrEmpty(data_.file("data.json")), fileBefore);
}

TEST_F(BrowserModeTest, FailedUnknownAndOversizedCalls) {
  // ExportCSV exists as an operation but answers 500 with kExportIsDownload, while an unknown
  // operation name gets 404.
  const HttpResponse failed = apiCall(dash_, "ExportCSV", "[]");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(json::parse(failed.body)["error"], kExportIsDownload);

  const HttpResponse unknown = apiCall(dash_, "FormatDisk", "[]");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_TRUE(json::parse(unknown.body, nullptr, false).contains("error"));

  // The argument alone is about 1.1 MB, and the test expects 413 for a body this size.
  const HttpResponse big = apiCall(dash_, "SaveSettings", "[\"" + std::string(1100000, 'x') + "\"]");
  EXPECT_EQ(big.status, 413);
}

TEST_F(BrowserModeTest, CsvDownloadCarriesTheExportName) {
  const HttpResponse r = get("/api/export.csv", {{"Authorization", bearer()}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type").rfind("text/csv", 0), 0u);
  const std::string disposition = r.header("content-disposition");
  EXPECT_EQ(disposition.rfind("attachment; filename=\"sorvik-bandwidth-usage-", 0), 0u)
      << disposition;
  // Comparing lengths checks that the date part has exactly eight characters, e.g. 20240601,
  // without tying the test to today's date.
  EXPECT_EQ(disposition.size(), std::string("attachment; filename=\"sorvik-bandwidth-usage-"
                                            "YYYYMMDD.csv\"").size());
}

// std::launch::async puts each call on its own thread, so the 50 requests overlap; each must still
// get 200 with a JSON object.
TEST_F(BrowserModeTest, FiftyConcurrentCallsAllAnswer) {
  std::vector<std::future<HttpResponse>> calls;
  for (int i = 0; i < 50; ++i) {
    const char* op = (i % 2) ? "GetSummary" : "GetSettings";
    // Odd i calls GetSummary and even i calls GetSettings, 25 of each.
    calls.push_back(std::async(std::launch::async, [this, op] { return apiCall(dash_, op, "[]"); }));
  }
  for (auto& c : calls) {
    const HttpResponse r = c.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(json::parse(r.body, nullptr, false).is_object()) << r.body;
  }
}

// Quit over HTTP answers 200, then the process exits with status 0 and leaves data.json parseable
// as a JSON object.
TEST_F(BrowserModeTest, QuitOperationSavesAndEndsTheProcess) {
  EXPECT_EQ(apiCall(dash_, "Quit", "[]").status, 200);
  EXPECT_EQ(program_->waitExit(10000), 0);
  EXPECT_TRUE(json::parse(readFileOrEmpty(data_.file("data.json")), nullptr, false).is_object());
}

// A second launch sharing the runtime folder must print the first instance's exact dashboard line
// (same port and token), exit 0 and leave the first process running.
TEST_F(BrowserModeTest, SecondLaunchPrintsTheRunningDashboardAndExits) {
  TempDir otherData;  // the same single-instance id: BRIMTIDE_DATA_DIR set in both
  ProgramProcess second(otherData.path(), runtime_.path(), {"--web=127.0.0.1:0"});
  const auto line = second.waitForLine("Dashboard: ", 10000);
  EXPECT_EQ(second.waitExit(10000), 0);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, dash_.line);
  EXPECT_TRUE(program_->running());
}

// Without --allow-remote, binding to all interfaces ends the process with status 0 and no
// dashboard line.
TEST(BrowserModeOptions, NonLoopbackAddressNeedsAllowRemote) {
  TempDir data, runtime;
  ProgramProcess p(data.path(), runtime.path(), {"--web=0.0.0.0:0"});
  EXPECT_EQ(p.waitExit(10000), 0);
  EXPECT_EQ(p.output().find("Dashboard:"), std::string::npos);

  ProgramProcess allowed(data.path(), runtime.path(), {"--web=0.0.0.0:0", "--allow-remote"});
  const auto d = allowed.waitForDashboard();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->line.rfind("Dashboard: http://127.0.0.1:", 0), 0u);
  HttpRequest req;
  req.target = "/api/ping";
  req.headers = {{"Host", "evil.example:" + std::to_string(d->port)}};
  EXPECT_EQ(httpCall(d->port, req).status, 403);
  req.headers = {{"Host", "127.0.0.1:" + std::to_string(d->port)}};
  EXPECT_EQ(httpCall(d->port, req).status, 401);  // remote or not, the token is required
}

// Started with no arguments and no display, the program prints a "No display" note and falls back
// to the browser mode on loopback.
TEST(BrowserModeOptions, NoDisplayStartsTheBrowserModeAndSaysSo) {
  TempDir data, runtime;
  ProgramProcess p(data.path(), runtime.path(), {});
  const auto note = p.waitForLine("No display", 10000);
  EXPECT_TRUE(note);
  const auto d = p.waitForDashboard();
  ASSERT_TRUE(d) << p.output();
  EXPECT_EQ(d->line.rfind("Dashboard: http://127.0.0.1:", 0), 0u);
}

}  // namespace
}  // namespace sorvik::test
