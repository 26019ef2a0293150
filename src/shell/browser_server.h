// The browser mode's HTTP server: the embedded page, the operations as POST /api/<Operation>,
// the events as an SSE stream, and the CSV download, all behind the token, Host and Origin
// checks. Every connection runs on a thread of its own, so one slow call or a listening page
// never holds up another request.
#pragma once

#include <memory>
#include <string>

#include "core/result.h"
#include "shell/browser_events.h"
#include "shell/browser_security.h"

namespace sorvik {

class App;

class BrowserServer {
 public:
  static constexpr size_t kMaxBodyBytes = 1024 * 1024;

  BrowserServer(App& app, EventHub& hub, std::string token);
  ~BrowserServer();

  // Binds and listens; returns the address with the real port.
  Result<WebAddress> bind(const WebAddress& requested);
  // Accepts connections until stop(); returns once every connection has ended.
  void run();
  // Any thread, any number of times.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sorvik
