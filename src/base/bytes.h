#pragma once
// Device and file data are byte strings: one char is one byte 0..255, exactly as the line or the
// file had it. Texts shown to a person are UTF-8; code page 1252 is converted at that boundary
// only.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

using Bytes = std::string;

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
inline constexpr std::string_view kCRLF = "\r\n";
inline constexpr char kQuote = '"';

// The byte value of a char, 0..255.
constexpr unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}
constexpr char Char(unsigned value) {
  return static_cast<char>(static_cast<unsigned char>(value));
}

// The sum of the byte values modulo 256.
unsigned ByteSum(std::string_view bytes);
// The check byte that makes `bytes` and itself add up to 0 modulo 256.
char CheckByte(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five code points that 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, so nothing is lost.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. A character 1252 cannot hold becomes '?'; malformed UTF-8 bytes are
// taken as 1252 bytes of their own, so already-converted text passes through unchanged.
Bytes Utf8ToCp1252(std::string_view text);

// How many characters a UTF-8 text holds (a caret position, a field's length), not its bytes.
std::size_t CharacterCount(std::string_view utf8);

}  // namespace kv
