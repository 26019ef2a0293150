/*
 * Each EventListener holds a mutex-guarded queue of preformatted SSE chunks that one stream reader
 * drains with next, while EventHub keeps the listener list and fans each published event out to
 * it. publish copies the list under the hub lock and pushes only after releasing it, so the hub
 * lock is never held while a listener's lock is taken. A listener that overflows closes itself and
 * is then unsubscribed. closeAll closes every listener and makes later subscribe calls return
 * nullptr.
 */
#include "shell/browser_events.h"

#include <algorithm>

namespace sorvik {

EventListener::Next EventListener::next(std::string& chunk, std::chrono::milliseconds wait) {
  MutexLock lock(mu_);
  // The predicate absorbs spurious wakeups; returning with neither condition true means the wait
  // ran out.
  cv_.wait_for(mu_, wait, [this]() REQUIRES(mu_) { return closed_ || !queue_.empty(); });
  // Once closed, nothing more is handed out, even if chunks are still queued.
  if (!queue_.empty() && !closed_) {
    chunk = std::move(queue_.front());
    queue_.pop_front();
    return Next::kEvent;
  }
  return closed_ ? Next::kClosed : Next::kIdle;
}

void EventListener::close() {
  {
    MutexLock lock(mu_);
    closed_ = true;
    queue_.clear();
  }
  cv_.notify_all();
}

bool EventListener::push(const std::string& chunk, size_t capacity) {
  bool overflowed = false;
  {
    MutexLock lock(mu_);
    // A closed listener reports success, so publish does not unsubscribe it a second time; only
    // the push that overflows returns false.
    if (closed_) return true;
    // At capacity the oldest chunk is dropped and the listener closed; the new chunk is not
    // queued, and next then reports kClosed.
    if (queue_.size() >= capacity) {
      queue_.pop_front();
      closed_ = true;
      overflowed = true;
    } else {
      queue_.push_back(chunk);
    }
  }
  cv_.notify_one();
  return !overflowed;
}

std::shared_ptr<EventListener> EventHub::subscribe() {
  MutexLock lock(mu_);
  if (closed_ || listeners_.size() >= kMaxListeners) return nullptr;
  listeners_.push_back(std::make_shared<EventListener>());
  return listeners_.back();
}

void EventHub::unsubscribe(const std::shared_ptr<EventListener>& listener) {
  MutexLock lock(mu_);
  std::erase(listeners_, listener);
}

void EventHub::publish(std::string_view name, std::string_view payloadJson) {
  std::vector<std::shared_ptr<EventListener>> targets;
  {
    MutexLock lock(mu_);
    if (listeners_.empty()) return;
    targets = listeners_;
  }
  const std::string chunk = formatSseEvent(name, payloadJson);
  for (const auto& listener : targets) {
    // unsubscribe takes the hub lock afresh; push has already released the listener's lock by
    // then.
    if (!listener->push(chunk, kQueueCapacity)) unsubscribe(listener);
  }
}

void EventHub::closeAll() {
  std::vector<std::shared_ptr<EventListener>> targets;
  {
    MutexLock lock(mu_);
    closed_ = true;
    // Swapping empties listeners_, so the hub no longer holds the closed listeners.
    targets.swap(listeners_);
  }
  for (const auto& listener : targets) listener->close();
}

size_t EventHub::listenerCount() {
  MutexLock lock(mu_);
  return listeners_.size();
}

// For example, name "tick" and payload "{\n}" give "event: tick\ndata: {\ndata: }\n\n"; a line
// break in the name becomes a space so it cannot start another field.
std::string formatSseEvent(std::string_view name, std::string_view payloadJson) {
  std::string out = "event: ";
  for (char c : name) out += (c == '\n' || c == '\r') ? ' ' : c;
  out += '\n';
  size_t start = 0;
  for (;;) {
    const size_t nl = payloadJson.find('\n', start);
    out += "data: ";
    // When nl is npos the length is npos, which substr takes as the rest of the payload.
    out += payloadJson.substr(start, nl == std::string_view::npos ? nl : nl - start);
    out += '\n';
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  out += '\n';
  return out;
}

}  // namespace sorvik
