#include "tables/bcd_pack.h"

#include <string>

namespace kv {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
unsigned DigitValue(char c) {
  return static_cast<unsigned>(c - '0');
}

}  // namespace

std::optional<Bytes> PackBcd(std::string_view digits) {
  std::string even;
  if (digits.size() % 2 != 0) {
    even.push_back('0');
  }
  even += digits;
  Bytes packed;
  packed.reserve(even.size() / 2);
  for (std::size_t at = even.size(); at >= 2; at -= 2) {
    const char high = even[at - 2];
    const char low = even[at - 1];
    if (!IsDigit(high) || !IsDigit(low)) {
      return std::nullopt;
    }
    packed.push_back(Char(DigitValue(high) << 4 | DigitValue(low)));
  }
  return packed;
}

std::optional<Bytes> PackSigned16(std::string_view text) {
  if (text.size() != 5 || (text[0] != '-' && text[0] != ' ')) {
    return std::nullopt;
  }
  unsigned magnitude = 0;
  for (char c : text.substr(1)) {
    if (!IsDigit(c)) {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + DigitValue(c);
  }
  const unsigned value = text[0] == '-' ? (65536 - magnitude) % 65536 : magnitude;
  return PackWord(value);
}

Bytes PackWord(unsigned number) {
  Bytes word;
  word.push_back(Char(number & 0xFF));
  word.push_back(Char((number >> 8) & 0xFF));
  return word;
}

}  // namespace kv
