// Server-Sent Events for the browser mode: the App's events fan out to every open stream.
// `publish` never waits on a stream: each listener has a bounded queue; when a listener falls
// that far behind, its oldest event is dropped and the stream is closed (the page's EventSource
// reconnects and refetches). Callable from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/mutex.h"

namespace sorvik {

class EventListener {
 public:
  enum class Next { kEvent, kIdle, kClosed };
  // Waits up to `wait` for the next formatted event; kIdle when none came in time.
  Next next(std::string& chunk, std::chrono::milliseconds wait) EXCLUDES(mu_);
  void close() EXCLUDES(mu_);

 private:
  friend class EventHub;
  bool push(const std::string& chunk, size_t capacity) EXCLUDES(mu_);  // false: overflowed

  Mutex mu_;
  std::condition_variable_any cv_;
  std::deque<std::string> queue_ GUARDED_BY(mu_);
  bool closed_ GUARDED_BY(mu_) = false;
};

class EventHub {
 public:
  static constexpr size_t kQueueCapacity = 64;
  static constexpr size_t kMaxListeners = 64;

  // nullptr when the hub is closed or has too many listeners.
  std::shared_ptr<EventListener> subscribe() EXCLUDES(mu_);
  void unsubscribe(const std::shared_ptr<EventListener>& listener) EXCLUDES(mu_);
  void publish(std::string_view name, std::string_view payloadJson) EXCLUDES(mu_);
  void closeAll() EXCLUDES(mu_);
  size_t listenerCount() EXCLUDES(mu_);

 private:
  Mutex mu_;  // never held while a listener's own lock is taken
  std::vector<std::shared_ptr<EventListener>> listeners_ GUARDED_BY(mu_);
  bool closed_ GUARDED_BY(mu_) = false;
};

// "event: NAME\ndata: JSON\n\n" (a payload line break continues on another "data:" line).
std::string formatSseEvent(std::string_view name, std::string_view payloadJson);

}  // namespace sorvik
