#pragma once
// One JSON object on one line, for the --json output of kvtool's commands: keys in the order
// they are added, texts escaped (UTF-8 passes as it is), numbers as the shortest text that reads
// back the same.

#include <string>
#include <vector>

namespace kv {

class JsonLine {
 public:
  JsonLine& Text(const char* key, const std::string& value);
  JsonLine& Number(const char* key, double value);
  JsonLine& Integer(const char* key, long long value);
  JsonLine& Bool(const char* key, bool value);
  JsonLine& Null(const char* key);
  JsonLine& Texts(const char* key, const std::vector<std::string>& values);
  // A number with its unit: {"wert": 12.5, "einheit": "V"}.
  JsonLine& Measure(const char* key, double value, const char* unit);

  // The object, and the object with a newline.
  std::string Object() const { return "{" + body_ + "}"; }
  std::string Line() const { return Object() + "\n"; }

  // A value already written as JSON (a nested object).
  JsonLine& Raw(const char* key, const std::string& json);

  static std::string Quoted(const std::string& text);

 private:
  std::string body_;
};

}  // namespace kv
