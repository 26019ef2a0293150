/*
 * Wires an httplib server to the App. A pre-routing guard checks Host, token and Origin before any
 * route, and the routes serve POST operations, an SSE stream fed by the EventHub, a CSV export and
 * the embedded page assets. Each accepted connection runs on its own detached thread, capped by
 * ConnectionThreads. bind must succeed before run, because the guard compares Host headers with
 * the address bind stores, and run blocks in listen_after_bind until stop. stop may come before,
 * during or after run: a stop before run makes run return at once, and stop closes every event
 * stream so their provider loops end.
 */
#include "shell/browser_server.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "bridge/operations.h"
#include "core/app.h"
#include "shell/embedded_assets.h"

namespace sorvik {
namespace {

using httplib::Request;
using httplib::Response;
using Routing = httplib::Server::HandlerResponse;

// Cap on connection threads running at once; further connections wait to be handed to a thread.
constexpr size_t kMaxConnections = 256;
// An idle stream sends a comment at this interval; a write that fails ends the stream.
constexpr auto kSseHeartbeat = std::chrono::seconds(10);

constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; style-src-attr 'unsafe-inline'; "
    "font-src 'self'; img-src 'self' data:; connect-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// One thread per connection instead of httplib's small fixed pool: an open event stream or a
// long speed test would otherwise hold a pool thread and starve other requests. Past the cap the
// accepting thread waits for a connection to end.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(m_);
    // The accepting thread blocks here while 256 connections are running, until one ends.
    cv_.wait(lock, [this] { return running_ < kMaxConnections; });
    ++running_;
    // running_ drops only after fn returns, and shutdown waits for zero, so the mutex and
    // condition variable stay alive for every detached thread.
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard<std::mutex> done(m_);
      --running_;
      cv_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex m_;  // leaf lock: nothing else is taken while it is held
  std::condition_variable cv_;
  size_t running_ = 0;
};

std::string errorJson(const std::string& text) {
  // error_handler_t::replace substitutes invalid UTF-8 in text instead of letting dump throw.
  return nlohmann::json{{"error", text}}.dump(-1, ' ', false,
                                              nlohmann::json::error_handler_t::replace);
}

void sendJson(Response& res, int status, std::string body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(std::move(body), "application/json; charset=utf-8");
}

// Prefix test: rfind at position 0 only matches when the path starts with "/api/".
bool isApi(const Request& req) { return req.path.rfind("/api/", 0) == 0; }

bool isSafeMethod(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// The request target without the token parameter, for the redirect that drops it from the URL.
std::string targetWithoutToken(const Request& req) {
  // Every parameter except token is re-encoded; /?token=T&tab=a%20b redirects to /?tab=a%20b.
  std::string query;
  for (const auto& [key, value] : req.params) {
    if (key == "token") continue;
    query += (query.empty() ? "?" : "&") + httplib::detail::encode_query_param(key) + "=" +
             httplib::detail::encode_query_param(value);
  }
  return req.path + query;
}

std::string exportFileName(std::string name) {
  // Quotes, backslashes and line breaks are removed so the name cannot end the quoted filename in
  // Content-Disposition; an empty result falls back to a fixed name.
  std::erase_if(name, [](char c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; });
  return name.empty() ? "bandwidth-history.csv" : name;
}

}  // namespace

// Holds references to app and hub, so both must outlive the server.
struct BrowserServer::Impl {
  App& app;
  EventHub& hub;
  std::string token;
  WebAddress bound;
  httplib::Server server;
  // httplib ignores stop() until its accept loop runs: a stop that comes earlier is held here.
  std::atomic<bool> stopRequested{false};
  // stop reads these two flags to tell whether run is inside listen_after_bind.
  std::atomic<bool> runStarted{false};
  std::atomic<bool> runEnded{false};

  Impl(App& a, EventHub& h, std::string t) : app(a), hub(h), token(std::move(t)) {}
  void configure();
  Routing guard(const Request& req, Response& res);
  bool authorised(const Request& req);
  void servePage(const Request& req, Response& res);
  void serveOperation(const Request& req, Response& res);
  void serveEvents(Response& res);
  void serveExport(Response& res);
};

BrowserServer::BrowserServer(App& app, EventHub& hub, std::string token)
    : impl_(std::make_unique<Impl>(app, hub, std::move(token))) {
  impl_->configure();
}

BrowserServer::~BrowserServer() { stop(); }

void BrowserServer::Impl::configure() {
  // httplib calls this factory to create its task queue, so every connection goes through
  // ConnectionThreads::enqueue.
  server.new_task_queue = [] { return new ConnectionThreads; };
  server.set_payload_max_length(kMaxBodyBytes);
  // Five-second read, write and keep-alive timeouts bound how long an idle or slow client holds a
  // connection thread.
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(5);
  // Returning Handled from guard sends its response and skips every route.
  server.set_pre_routing_handler([this](const Request& req, Response& res) {
    return guard(req, res);
  });
  server.set_error_handler([](const Request& req, Response& res) {
    // A guard or route that already wrote a body keeps it; otherwise API paths get a JSON error,
    // such as the 413 from the 1 MiB limit, and other paths keep httplib's default answer.
    if (!res.body.empty()) return;
    const std::string text = res.status == 413 ? "request body over 1 MiB" : "request refused";
    if (req.path.rfind("/api/", 0) == 0) sendJson(res, res.status, errorJson(text));
  });
  server.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    sendJson(res, 500, errorJson("internal error"));
  });
  server.Get("/api/ping", [](const Request&, Response& res) {
    sendJson(res, 200, R"({"ok":true})");
  });
  server.Get("/api/events", [this](const Request&, Response& res) { serveEvents(res); });
  server.Get("/api/export.csv", [this](const Request&, Response& res) { serveExport(res); });
  // Only letters after /api/ match, captured as matches[1] for serveOperation; other POST paths
  // find no route.
  server.Post(R"(/api/([A-Za-z]+))", [this](const Request& req, Response& res) {
    serveOperation(req, res);
  });
  // The catch-all is registered last so the specific GET routes match first; an /api/ path that
  // still reaches it gets a JSON 404 in servePage.
  server.Get(".*", [this](const Request& req, Response& res) { servePage(req, res); });
}

// Runs before any route: Host (DNS rebinding), token, then Origin of state-changing requests.
Routing BrowserServer::Impl::guard(const Request& req, Response& res) {
  // Checked first, so every later answer, the token redirect included, is refused to a rebound
  // name.
  if (!hostAllowed(req.get_header_value("Host"), bound)) {
    res.status = 403;
    res.set_content("Forbidden: unexpected Host header\n", "text/plain; charset=utf-8");
    return Routing::Handled;
  }
  // A valid token in a page GET's query is traded for an HttpOnly cookie and a 303 to the same
  // target without it, which takes the token out of the address bar. API requests keep the query
  // token and are checked in authorised instead.
  if (req.has_param("token") && tokensEqual(req.get_param_value("token"), token) &&
      isSafeMethod(req.method) && !isApi(req)) {
    res.status = 303;
    res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token +
                                     "; Path=/; HttpOnly; SameSite=Strict");
    res.set_header("Location", targetWithoutToken(req));
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    return Routing::Handled;
  }
  // Without a valid token, API callers get JSON and page requests a plain-text hint.
  if (!authorised(req)) {
    if (isApi(req)) {
      sendJson(res, 401, errorJson("missing or wrong token"));
    } else {
      res.status = 401;
      res.set_content("Open the Dashboard address the program printed (it carries the token).\n",
                      "text/plain; charset=utf-8");
    }
    return Routing::Handled;
  }
  // Requests without an Origin header pass, and only GET, HEAD and OPTIONS skip the check.
  if (!isSafeMethod(req.method) && req.has_header("Origin") &&
      !originAllowed(req.get_header_value("Origin"), req.get_header_value("Host"))) {
    sendJson(res, 403, errorJson("cross-origin request refused"));
    return Routing::Handled;
  }
  return Routing::Unhandled;
}

bool BrowserServer::Impl::authorised(const Request& req) {
  // A token parameter decides alone: a wrong one fails even with a correct cookie. A wrong cookie
  // falls through to the Authorization header.
  if (req.has_param("token")) return tokensEqual(req.get_param_value("token"), token);
  if (auto cookie = cookieValue(req.get_header_value("Cookie"), kTokenCookie)) {
    if (tokensEqual(*cookie, token)) return true;
  }
  if (auto bearer = bearerToken(req.get_header_value("Authorization"))) {
    return tokensEqual(*bearer, token);
  }
  return false;
}

void BrowserServer::Impl::servePage(const Request& req, Response& res) {
  if (isApi(req)) {
    sendJson(res, 404, errorJson("unknown operation"));
    return;
  }
  // nullptr when no embedded asset is registered for this path.
  const EmbeddedAsset* asset = findAsset(req.path);
  if (asset == nullptr) {
    res.status = 404;
    res.set_content("Not found\n", "text/plain; charset=utf-8");
    return;
  }
  // The policy allows only same-origin scripts, styles, fonts and connections, and forbids framing
  // the page.
  res.set_header("Content-Security-Policy", kPagePolicy);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(std::string(asset->bytes), std::string(asset->contentType));
}

void BrowserServer::Impl::serveOperation(const Request& req, Response& res) {
  // matches[1] is the operation name captured by the POST route, and the raw request body goes
  // along unchanged; each outcome kind maps to one HTTP status.
  const CallOutcome out = invokeOperation(app, req.matches[1].str(), req.body);
  switch (out.kind) {
    case CallOutcome::Kind::kOk:
      sendJson(res, 200, out.body);
      return;
    case CallOutcome::Kind::kBadArguments:
      sendJson(res, 400, errorJson(out.body));
      return;
    case CallOutcome::Kind::kFailed:
      sendJson(res, 500, errorJson(out.body));
      return;
    case CallOutcome::Kind::kUnknownOperation:
      sendJson(res, 404, errorJson(out.body.empty() ? "unknown operation" : out.body));
      return;
  }
}

void BrowserServer::Impl::serveEvents(Response& res) {
  // nullptr means the hub is closed or already has kMaxListeners streams.
  std::shared_ptr<EventListener> listener = hub.subscribe();
  if (!listener) {
    sendJson(res, 503, errorJson("too many event streams"));
    return;
  }
  res.set_header("Cache-Control", "no-store");
  // Asks a buffering reverse proxy such as nginx to pass each chunk on at once.
  res.set_header("X-Accel-Buffering", "no");
  // httplib calls the provider repeatedly; this flag makes the first call send only the browser's
  // reconnect delay of 2000 ms.
  auto started = std::make_shared<bool>(false);
  res.set_chunked_content_provider(
      "text/event-stream",
      [listener, started](size_t, httplib::DataSink& sink) {
        if (!*started) {
          *started = true;
          const std::string hello = "retry: 2000\n\n";
          return sink.write(hello.data(), hello.size());
        }
        std::string chunk;
        // Blocks this connection's thread for up to kSseHeartbeat while waiting for an event.
        switch (listener->next(chunk, kSseHeartbeat)) {
          case EventListener::Next::kEvent:
            return sink.write(chunk.data(), chunk.size());
          case EventListener::Next::kIdle:  // also finds listeners that went away
            // 8 is the length of ": ping\n\n"; when the write fails, false ends the response and
            // runs the release callback.
            return sink.write(": ping\n\n", 8);
          case EventListener::Next::kClosed:
            // The hub or an overflow closed the listener, so the chunked response ends cleanly.
            sink.done();
            return true;
        }
        return false;
      },
      [this, listener](bool) {
        listener->close();
        hub.unsubscribe(listener);
      });
}

void BrowserServer::Impl::serveExport(Response& res) {
  // The App's export name is cleaned before it goes into the quoted header value.
  const std::string name = exportFileName(app.defaultExportName());
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  res.set_content(app.historyCsv(), "text/csv; charset=utf-8");
}

Result<WebAddress> BrowserServer::bind(const WebAddress& requested) {
  WebAddress bound = requested;
  // Port 0 asks httplib for any free port; its negative failure value and a failed fixed-port bind
  // both become 0, which marks the error.
  if (requested.port == 0) {
    bound.port = impl_->server.bind_to_any_port(requested.host);
    if (bound.port < 0) bound.port = 0;
  } else if (!impl_->server.bind_to_port(requested.host, requested.port)) {
    bound.port = 0;
  }
  if (bound.port == 0) {
    return Result<WebAddress>::fail("cannot listen on " +
                                    hostPort(requested.host, requested.port));
  }
  // Stored only on success; guard compares every Host header with this address.
  impl_->bound = bound;
  return Result<WebAddress>::ok(bound);
}

void BrowserServer::run() {
  // Set before stopRequested is read, while stop sets stopRequested before reading runStarted, so
  // a racing stop either prevents the listen or waits for it to begin.
  impl_->runStarted.store(true);
  if (!impl_->stopRequested.load()) impl_->server.listen_after_bind();
  impl_->runEnded.store(true);
}

void BrowserServer::stop() {
  impl_->stopRequested.store(true);
  impl_->hub.closeAll();
  // Loops only while run is inside listen_after_bind, polling every 5 ms until httplib reports its
  // accept loop running so its stop takes effect; with run never started or already ended there is
  // nothing to stop.
  while (impl_->runStarted.load() && !impl_->runEnded.load()) {
    if (impl_->server.is_running()) {
      impl_->server.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sorvik
