#include "base/number_text.h"

#include <charconv>
#include <limits>
#include <string>

namespace kv {

bool IsDigitField(std::string_view text, std::size_t n) {
  if (text.size() != n) {
    return false;
  }
  for (const char c : text) {
    if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

int HexDigitValue(char c, HexLetters letters) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (letters == HexLetters::kAnyCase && c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

double NumberInText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      number.push_back('-');
    }
    ++i;
  }
  bool has_point = false;
  bool has_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      continue;
    }
    if (c == '.' && !has_point) {
      has_point = true;
      number.push_back('.');
      continue;
    }
    if (c < '0' || c > '9') {
      break;
    }
    has_digit = true;
    number.push_back(c);
  }
  if (!has_digit) {
    return 0.0;
  }
  double value = 0.0;
  // from_chars is locale-independent, so "." is always the decimal point.
  const std::from_chars_result read =
      std::from_chars(number.data(), number.data() + number.size(), value);
  if (read.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here; a number too large must not read as 0, so a range
    // check after it still refuses it. Only a whole part other than zeros can be too large.
    const std::size_t whole = number.find_first_of("123456789");
    const bool too_large = whole != std::string::npos && whole < number.find('.');
    if (!too_large) {
      return 0.0;
    }
    return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
  }
  return value;
}

}  // namespace kv
