// The one table that maps the page's operation names to App methods, shared by the desktop
// shell and the browser mode. Decodes the JSON argument list into the parameter types (a call
// whose arguments don't decode never reaches App) and encodes the result. Thread-safe: each
// call runs on the caller's thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class App;

struct CallOutcome {
  enum class Kind { kOk, kBadArguments, kFailed, kUnknownOperation };
  Kind kind = Kind::kOk;
  std::string body;  // the result as JSON when kOk, otherwise the error text
};

CallOutcome invokeOperation(App& app, std::string_view method, std::string_view argsJson);

// The names of all operations, in alphabetical order.
const std::vector<std::string>& operationNames();

}  // namespace sorvik
