// The per-user launch-at-sign-in entry. Callable from any thread.
#pragma once

#include "core/result.h"

namespace sorvik {

class AutostartEntry {
 public:
  virtual ~AutostartEntry() = default;
  // Creates (enabled) or removes the entry that starts the program with "--autostart".
  // The error text is the cause, without any prefix.
  virtual Status setEnabled(bool enabled) = 0;
};

}  // namespace sorvik
