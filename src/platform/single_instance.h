// One running instance per user and id: the first launch holds a lock and answers later
// launches over a Unix socket, so a second start hands over ("show") and exits. Works without
// a session bus. tryAcquire and contactPrimary may be called from any thread; the handler given
// to listen runs on the lock's own thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sorvik {

class SingleInstanceLock {
 public:
  // Becomes the primary instance for `id`, or returns nullptr when a live process holds it.
  // A stale lock left by a crashed process never blocks. When the runtime folder can't be made
  // safe, a lock that enforces nothing is returned (and the reason printed on standard error):
  // a broken environment must not keep the program from starting.
  static std::unique_ptr<SingleInstanceLock> tryAcquire(const std::string& id);

  // Answers hand-overs from later launches: `handler(request)` runs on a thread of the lock's
  // own and its return value is sent back to the second process. Call at most once.
  void listen(std::function<std::string(const std::string& request)> handler);

  ~SingleInstanceLock();  // stops listening, removes the socket

  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  struct Impl;

 private:
  explicit SingleInstanceLock(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// In a later launch: sends `request` to the primary and returns its answer; nullopt when none
// answers in time.
std::optional<std::string> contactPrimary(const std::string& id, const std::string& request,
                                          std::chrono::milliseconds timeout);

// The folder holding the lock and socket: $XDG_RUNTIME_DIR when it is ours, otherwise a private
// 0700 folder in the temporary directory. "" when neither can be made safe.
std::string singleInstanceDir();

}  // namespace sorvik
