/*
 * Encodes digit texts and numbers as bytes, least significant first. The Append functions do the
 * work on the caller's buffer; the Pack functions run them on a fresh one and turn false into
 * nullopt.
 */
#include "tables/bcd_pack.h"

#include "base/number_text.h"

namespace kv {
namespace {

unsigned DigitValue(char c) {
  return static_cast<unsigned>(c - '0');
}

}  // namespace

// Checks and writes pair by pair, so pairs before a bad one stay in `out` after false. "123" gives
// 0x23 0x01, and an empty text succeeds without adding anything.
bool AppendBcd(std::string_view digits, Bytes& out) {
  // The rightmost pair first; an odd count has a "0" before its first digit.
  for (std::size_t at = digits.size(); at > 0; at = at >= 2 ? at - 2 : 0) {
    const char low = digits[at - 1];
    const char high = at >= 2 ? digits[at - 2] : '0';
    if (!IsDigit(high) || !IsDigit(low)) {
      return false;
    }
    out.push_back(Char(DigitValue(high) << 4 | DigitValue(low)));
  }
  return true;
}

bool AppendSigned16(std::string_view text, Bytes& out) {
  if (text.size() != 5 || (text[0] != '-' && text[0] != ' ')) {
    return false;
  }
  unsigned magnitude = 0;
  for (char c : text.substr(1)) {
    if (!IsDigit(c)) {
      return false;
    }
    magnitude = magnitude * 10 + DigitValue(c);
  }
  // The modulo matters for "-0000", where 65536 - 0 lies outside a word and becomes 0.
  AppendWord(text[0] == '-' ? (65536 - magnitude) % 65536 : magnitude, out);
  return true;
}

void AppendWord(unsigned number, Bytes& out) {
  out.push_back(Char(number & 0xFF));
  out.push_back(Char((number >> 8) & 0xFF));
}

std::optional<Bytes> PackBcd(std::string_view digits) {
  Bytes packed;
  if (!AppendBcd(digits, packed)) {
    return std::nullopt;
  }
  return packed;
}

std::optional<Bytes> PackSigned16(std::string_view text) {
  Bytes packed;
  if (!AppendSigned16(text, packed)) {
    return std::nullopt;
  }
  return packed;
}

Bytes PackWord(unsigned number) {
  Bytes word;
  AppendWord(number, word);
  return word;
}

}  // namespace kv
