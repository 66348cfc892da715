#pragma once
// Number encodings of the KV3 table layout. Two-byte numbers go low byte first; decimal numbers
// are packed BCD with the least significant digit pair first.

#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kv {

// Packed BCD of a digit text, the rightmost pair first; an odd count gets a leading "0".
// nullopt when a character is not a digit. "1023" gives 0x23 0x10.
std::optional<Bytes> PackBcd(std::string_view digits);

// A Differenz ("-" or a blank, then four digits) as a 16-bit two's complement word.
// nullopt for any other text. "-0050" gives 0xCE 0xFF.
std::optional<Bytes> PackSigned16(std::string_view text);

// A number 0..65535 as two bytes, low byte first.
Bytes PackWord(unsigned number);

// The same, appended to `out`; false (and `out` of no use) where the Pack form gives nullopt.
bool AppendBcd(std::string_view digits, Bytes& out);
bool AppendSigned16(std::string_view text, Bytes& out);
void AppendWord(unsigned number, Bytes& out);

}  // namespace kv
