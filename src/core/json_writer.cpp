/*
 * Builds JSON text into one string as calls arrive, with a stack of Level records for the open
 * objects and arrays. Each Level counts the members written so far, which decides where commas go
 * and, in indented style, where newlines go. A key writes its own separator and sets afterKey_, so
 * the value after it adds none. Callers must balance each begin with its end and write a key
 * before each value inside an object. close and key read stack_.back(), so they need an open
 * container. The free functions do the string escaping and number formatting.
 */
#include "core/json_writer.h"

#include <charconv>
#include <cmath>

namespace sorvik {

JsonWriter::JsonWriter(Style style, size_t reserve) : style_(style) { out_.reserve(reserve); }

void JsonWriter::newlineAndIndent() {
  if (style_ != Style::kIndented) return;
  out_.push_back('\n');
  // Two spaces per open level; close calls this after popping, so a closing bracket lines up with
  // its opener.
  out_.append(stack_.size() * 2, ' ');
}

void JsonWriter::beforeValue() {
  // The key already wrote the comma and indent, so the value follows on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& top = stack_.back();
  // The post-increment tests the old count, so the first member gets no comma and the third,
  // seeing 2, does.
  if (top.count++ > 0) out_.push_back(',');
  newlineAndIndent();
}

void JsonWriter::open(char c, bool isObject) {
  beforeValue();
  out_.push_back(c);
  stack_.push_back({isObject, 0});
}

void JsonWriter::close(char c) {
  // An empty container comes out as {} or [] with no newline inside, even when indented.
  const bool hadMembers = stack_.back().count > 0;
  stack_.pop_back();
  if (hadMembers) newlineAndIndent();
  out_.push_back(c);
}

JsonWriter& JsonWriter::beginObject() {
  open('{', true);
  return *this;
}
JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}
JsonWriter& JsonWriter::beginArray() {
  open('[', false);
  return *this;
}
JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
  Level& top = stack_.back();
  if (top.count++ > 0) out_.push_back(',');
  newlineAndIndent();
  appendJsonString(out_, k);
  out_.push_back(':');
  if (style_ == Style::kIndented) out_.push_back(' ');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
  beforeValue();
  appendJsonString(out_, s);
  return *this;
}

JsonWriter& JsonWriter::value(uint64_t v) {
  beforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(int64_t v) {
  beforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(double v) {
  beforeValue();
  appendJsonNumber(out_, v);
  return *this;
}

JsonWriter& JsonWriter::value(bool v) {
  beforeValue();
  out_.append(v ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  out_.append("null");
  return *this;
}

void appendJsonNumber(std::string& out, double v) {
  // NaN and infinity have no JSON form, so they become 0.
  if (!std::isfinite(v)) v = 0;  // JSON can't carry NaN or infinity
  char buf[64];
  const double a = std::fabs(v);
  // Plain digits in the everyday range, exponent form only for the very large or small,
  // as a browser's JSON.stringify would write them.
  const auto fmt = (a == 0 || (a >= 1e-6 && a < 1e21)) ? std::chars_format::fixed
                                                        : std::chars_format::scientific;
  // With a format but no precision, to_chars gives the shortest text that reads back to the same
  // double, e.g. 0.1 gives "0.1" and not "0.1000000000000000055".
  auto r = std::to_chars(buf, buf + sizeof buf, v, fmt);
  out.append(buf, r.ptr);
}

void appendJsonString(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t runStart = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes 0x80 and up, such as those of UTF-8 sequences, are copied unchanged as part of a run.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flush the run of plain bytes before the escape, so the order is kept.
    out.append(s.data() + runStart, i - runStart);
    runStart = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  // The bytes after the last escape, or the whole string if nothing needed escaping.
  out.append(s.data() + runStart, s.size() - runStart);
  out.push_back('"');
}

}  // namespace sorvik
