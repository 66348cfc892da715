/*
 * Converts text between Windows-1252 and UTF-8, counts UTF-8 characters and computes additive
 * check bytes. Both conversions pass through a Unicode code point and share one table for bytes
 * 0x80..0x9F: indexed by byte on the way to UTF-8, searched by code point on the way back. No
 * state is kept between calls.
 */
#include "base/bytes.h"

#include <array>
#include <cstdint>

namespace kv {
namespace {

// Code points of 0x80..0x9F in Windows-1252.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Outside 0x80..0x9F a 1252 byte equals its code point, so only that range needs the table.
char32_t CodePointOf(unsigned byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kHighControls[byte - 0x80];
  }
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(Char(static_cast<unsigned>(cp)));
  } else if (cp < 0x800) {
    out.push_back(Char(0xC0 | (cp >> 6)));
    out.push_back(Char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // For example, 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out.push_back(Char(0xE0 | (cp >> 12)));
    out.push_back(Char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(Char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(Char(0xF0 | (cp >> 18)));
    out.push_back(Char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(Char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(Char(0x80 | (cp & 0x3F)));
  }
}

// Returns -1 when 1252 has no byte for the code point, which keeps a real byte 0 distinguishable
// from failure.
int ByteForCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    return static_cast<int>(cp);
  }
  for (unsigned i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) {
      return static_cast<int>(0x80 + i);
    }
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const unsigned lead = Byte(text[i]);
  std::size_t len = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards would exceed 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a truncated sequence.
  if (i + len > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned b = Byte(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that
  // three bytes require.
  const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return len;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    AppendUtf8(out, CodePointOf(Byte(c)));
  }
  return out;
}

Bytes Utf8ToCp1252(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned b = Byte(text[i]);
    if (b < 0x80) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      // Only one byte is consumed, so a valid sequence starting right after it is still
      // recognised.
      out.push_back(text[i]);
      ++i;
      continue;
    }
    const int mapped = ByteForCodePoint(cp);
    out.push_back(mapped < 0 ? '?' : Char(static_cast<unsigned>(mapped)));
    i += len;
  }
  return out;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Continuation bytes (10xxxxxx) are skipped, so each code point counts once, by its lead byte.
    if ((Byte(c) & 0xC0U) != 0x80U) {
      ++count;
    }
  }
  return count;
}

unsigned ByteSum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char c : bytes) {
    sum += Byte(c);
  }
  // Unsigned wrap-around is harmless here because 2^32 is a multiple of 256.
  return sum % 256;
}

char CheckByte(std::string_view bytes) {
  // The outer modulo covers a sum of 0, where 256 - 0 must give 0; a sum of 5 gives 251.
  return Char((256 - ByteSum(bytes)) % 256);
}

}  // namespace kv
