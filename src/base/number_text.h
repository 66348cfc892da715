#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

inline constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the text is exactly `n` decimal digits, nothing else.
bool IsDigitField(std::string_view text, std::size_t n);

// Which letters a hexadecimal digit may be.
enum class HexLetters {
  kUpperCase,  // "A" to "F" only (Intel HEX firmware lines)
  kAnyCase,    // "A" to "F" and "a" to "f"
};

// The value 0..15 of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c, HexLetters letters);

// Reads a decimal number from the start of a text box's text: blanks are skipped, also between
// digits; "." is the decimal point; one optional sign may lead; reading stops at the first other
// character. A text without a leading number gives 0.
double NumberInText(std::string_view text);

}  // namespace kv
