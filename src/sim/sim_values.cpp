/*
 * Turns text lines into the records a simulated device answers with, and makes their numbers
 * wander a little from query to query. ReadSimValues loads a file and hands its bytes to
 * ParseSimValues, which cuts the lines and lets ParseLine check and append each one. The first bad
 * line ends the run with nullopt and discards what was collected. DefaultSimValues is a built-in
 * set apart from this path. DriftedValue works on one value text and keeps no state, so equal
 * arguments give equal results.
 */
#include "sim/sim_values.h"

#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "base/file_io.h"

namespace kv {
namespace {

constexpr std::size_t kMaxValuesFile = 1 << 20;

bool Digits(std::string_view text, std::size_t count) {
  if (text.size() != count) {
    return false;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// A run of blanks and tabs counts as one separator and no empty field is stored, which lets
// ParseLine read f[0][0] as soon as f has an element. The fields are views into the line, so they
// last only as long as its text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
      ++pos;
    }
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
      ++pos;
    }
    if (pos > start) {
      fields.push_back(line.substr(start, pos - start));
    }
  }
  return fields;
}

bool Printable(std::string_view text) {
  for (const char c : text) {
    if (Byte(c) < 0x20 || Byte(c) > 0x7E) {
      return false;
    }
  }
  return true;
}

// The result is false in every case, so ParseLine can report and leave in one statement; a null
// error just drops the reason.
bool Fail(std::string* error, std::size_t line, const std::string& why) {
  if (error != nullptr) {
    *error = "Messwertdatei Zeile " + std::to_string(line) + ": " + why;
  }
  return false;
}

bool ParseLine(std::string_view line, std::size_t number, std::vector<SimValue>& out,
               std::string* error) {
  const std::vector<std::string_view> f = Fields(line);
  if (f.empty() || f[0][0] == '#') {
    return true;
  }
  if (f.size() != 5) {
    return Fail(error, number, "erwartet AKZ MST PARAMETER ZEICHEN WERT");
  }
  if (!Digits(f[0], 3) || !Digits(f[1], 8) || !Digits(f[2], 4)) {
    return Fail(error, number, "AKZ 3, MST 8 und Parameter 4 Ziffern");
  }
  if (f[3].size() != 1 || f[4].size() > 5 || !Printable(f[3]) || !Printable(f[4])) {
    return Fail(error, number, "Zeichen ein Zeichen, Wert bis 5 Zeichen");
  }
  SimValue value;
  value.office = Bytes(f[0]);
  value.point = Bytes(f[1]);
  value.parameter = Bytes(f[2]);
  // Fields splits at blanks, so a blank mark could not arrive as a field of its own and is written
  // as "_".
  value.mark = f[3][0] == '_' ? ' ' : f[3][0];
  // The length check above keeps this subtraction from wrapping below zero; "1.07" becomes "
  // 1.07".
  value.value = Bytes(5 - f[4].size(), ' ') + Bytes(f[4]);
  out.push_back(std::move(value));
  return true;
}

}  // namespace

std::optional<std::vector<SimValue>> ParseSimValues(std::string_view text, std::string* error) {
  std::vector<SimValue> values;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // The number goes up before the call, so lines count from 1, and comments and empty lines
    // count too.
    if (!ParseLine(line, ++number, values, error)) {
      return std::nullopt;
    }
    start = end + 1;
  }
  return values;
}

std::optional<std::vector<SimValue>> ReadSimValues(const std::string& path, std::string* error) {
  Bytes text;
  try {
    text = ReadFileBytes(path, kMaxValuesFile);
  } catch (const FileError& e) {
    if (error != nullptr) {
      *error = "Messwertdatei nicht lesbar: " + path + ": " + e.what();
    }
    return std::nullopt;
  }
  return ParseSimValues(text, error);
}

const std::vector<SimValue>& DefaultSimValues() {
  // Built once, at the first call; the returned reference stays valid until the program ends.
  static const std::vector<SimValue> kValues = [] {
    std::vector<SimValue> values;
    const char* const rows[][5] = {
        {"123", "00004711", "0017", " ", "12.34"}, {"123", "00004711", "0003", " ", " 1.07"},
        {"123", "00004712", "0003", "+", "20.50"}, {"007", "12345678", "1023", " ", "98.10"},
        {"007", "12345678", "0017", "-", "-0.40"}, {"007", "12345678", "0003", " ", " 3.25"},
    };
    for (const auto& row : rows) {
      values.push_back({row[0], row[1], row[2], row[3][0], row[4]});
    }
    return values;
  }();
  return kValues;
}

Bytes DriftedValue(const Bytes& value, int query, std::size_t index) {
  // A number: optional sign, digits, at most one point, nothing else.
  const std::size_t start = value.find_first_not_of(' ');
  if (start == Bytes::npos) {
    return value;
  }
  const std::string number = value.substr(start);
  char* end = nullptr;
  const double base = std::strtod(number.c_str(), &end);
  // strtod also accepts exponents, hexadecimal, "inf" and "nan". The letter search turns those
  // down, and the end test turns down trailing text such as "12a".
  if (end == nullptr || *end != '\0' || number.find_first_of("eExXnN") != std::string::npos) {
    return value;
  }
  const std::size_t point = number.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
  double step = 1.0;
  for (int i = 0; i < decimals; ++i) {
    step /= 10.0;
  }
  // The base at the first query, then up and down by up to two steps.
  static constexpr int kOffsets[] = {0, 1, 2, 1, 0, -1, -2, -1};
  // The index shifts the starting place in the cycle of eight by three. For "20.50" at index 2,
  // query 0 takes place 6, offset -2, and gives "20.48"; query 1 gives "20.49".
  const int offset = kOffsets[(static_cast<std::size_t>(query) + index * 3) % 8];
  char text[32];
  std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(value.size()), decimals,
                base + offset * step);
  const Bytes drifted(text);
  // A step can need one more character: "99.99" plus 0.01 prints as "100.00". The undrifted value
  // is returned then, so the field width never changes.
  return drifted.size() == value.size() ? drifted : value;
}

}  // namespace kv
