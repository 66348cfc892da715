/*
 * Collects the members of an object in one string. The adders all end in Raw, which puts the comma
 * and the quoted key, and return the object so that calls can be chained. Keys are not compared,
 * so adding one twice writes it twice.
 */
#include "kvtool/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kv {

std::string JsonLine::Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Bytes of UTF-8 characters are 0x80 and above; where char is signed they would be negative
    // and fall under the control character test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

JsonLine& JsonLine::Raw(const char* key, const std::string& json) {
  if (!body_.empty()) {
    body_ += ", ";
  }
  body_ += Quoted(key) + ": " + json;
  return *this;
}

JsonLine& JsonLine::Text(const char* key, const std::string& value) {
  return Raw(key, Quoted(value));
}

JsonLine& JsonLine::Number(const char* key, double value) {
  // NaN is caught here as well.
  if (!std::isfinite(value)) {
    return Null(key);  // JSON has no infinity
  }
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return Raw(key, std::string(text, result.ptr));
}

JsonLine& JsonLine::Integer(const char* key, long long value) {
  return Raw(key, std::to_string(value));
}

JsonLine& JsonLine::Bool(const char* key, bool value) {
  return Raw(key, value ? "true" : "false");
}

JsonLine& JsonLine::Null(const char* key) {
  return Raw(key, "null");
}

JsonLine& JsonLine::Texts(const char* key, const std::vector<std::string>& values) {
  std::string list = "[";
  for (const std::string& value : values) {
    // The opening bracket is the first character, so a size above 1 means that an element is
    // already there, even an empty text.
    list += (list.size() > 1 ? ", " : "") + Quoted(value);
  }
  return Raw(key, list + "]");
}

JsonLine& JsonLine::Measure(const char* key, double value, const char* unit) {
  JsonLine measure;
  measure.Number("wert", value).Text("einheit", unit);
  return Raw(key, measure.Object());
}

}  // namespace kv
