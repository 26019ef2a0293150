// A small streaming JSON writer: members come out in the order they are written, integers as
// plain digits (64-bit exact), floats in their shortest round-trip form (never NaN/Inf), and
// either compact or indented by two spaces. Used for the data file and for every value sent to
// the page, so both speak the same encoding. Not thread-safe; one writer per encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class JsonWriter {
 public:
  enum class Style { kCompact, kIndented };

  explicit JsonWriter(Style style = Style::kCompact, size_t reserve = 256);

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view k);

  JsonWriter& value(std::string_view s);
  JsonWriter& value(const char* s) { return value(std::string_view(s)); }
  JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
  JsonWriter& value(uint64_t v);
  JsonWriter& value(int64_t v);
  JsonWriter& value(double v);
  JsonWriter& value(bool v);
  JsonWriter& null();

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void beforeValue();
  void newlineAndIndent();
  void open(char c, bool isObject);
  void close(char c);

  struct Level {
    bool isObject;
    int count;
  };
  Style style_;
  std::string out_;
  std::vector<Level> stack_;
  bool afterKey_ = false;
};

// Appends a JSON string literal (quotes included) to out.
void appendJsonString(std::string& out, std::string_view s);
// Appends a finite float in shortest round-trip form; a non-finite value is written as 0.
void appendJsonNumber(std::string& out, double v);

}  // namespace sorvik
