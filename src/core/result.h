// The one convention for "a value or an error text" of every operation the page can call.
// Nothing throws across the bridge: an operation returns its value, or its value together with
// the error text that the page then shows.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sorvik {

// Outcome of an operation without a value.
struct Status {
  std::optional<std::string> error;

  static Status ok() { return {}; }
  static Status fail(std::string text) { return {std::move(text)}; }
  bool isOk() const { return !error.has_value(); }
};

// Outcome of an operation with a value. A failed result may still carry a value (an export
// that wrote part of a file reports the path together with the error).
template <class T>
struct Result {
  T value{};
  std::optional<std::string> error;

  static Result ok(T v) { return {std::move(v), std::nullopt}; }
  static Result fail(std::string text, T v = T{}) { return {std::move(v), std::move(text)}; }
  bool isOk() const { return !error.has_value(); }
};

}  // namespace sorvik
