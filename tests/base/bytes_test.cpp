/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, and the byte sum
 * with the check byte that brings it to zero. The conversion tests go from chosen bytes to the
 * whole range and then to input the code page cannot hold.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Cp1252, ConvertsEveryHighByteAndBack) {
  struct Case {
    unsigned byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8A, "\u0160"}, {0x8D, "\u008D"},
      {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x91, "\u2018"}, {0x96, "\u2013"}, {0x9D, "\u009D"},
      {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xC4, "\u00C4"}, {0xD6, "\u00D6"}, {0xDC, "\u00DC"},
      {0xDF, "\u00DF"}, {0xE4, "\u00E4"}, {0xF6, "\u00F6"}, {0xFC, "\u00FC"}, {0xFF, "\u00FF"},
  };
  for (const Case& c : cases) {
    const std::string byte(1, Char(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << std::hex << c.byte;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << std::hex << c.byte;
  }
}

TEST(Cp1252, AllBytesSurviveTheRoundTrip) {
  std::string all;
  // The string starts with a zero byte, so the conversions must go by length and not stop at a
  // terminator.
  for (unsigned b = 0; b < 256; ++b) {
    all.push_back(Char(b));
  }
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("a\u4E2Db\U0001F600c"), "a?b?c");
  // A stray byte that is no UTF-8 is kept as it is.
  EXPECT_EQ(Utf8ToCp1252(std::string("x\xC4y")), std::string("x\xC4y"));
}

TEST(CheckByte, MakesTheSumZeroModulo256) {
  using namespace std::string_literals;
  // The header of V sums to 0x56 + 0x13 + 0x58 = 0xC1, and 0x100 - 0xC1 gives 0x3F. A sum already
  // at zero gives 0x00.
  const struct {
    Bytes bytes;
    unsigned check;
  } cases[] = {
      {"", 0x00},
      {"V\x13\x58\0\0\0\0"s, 0x3F},  // the header of block "V"
      {"P\x13\x58\0\x12\0\0"s, 0x33},
      {"\x01", 0xFF},
      {"\xFF\x01", 0x00},
      {Bytes(257, '\xFF'), 0x01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Byte(CheckByte(c.bytes)), c.check) << c.bytes.size();
    EXPECT_EQ(ByteSum(c.bytes + CheckByte(c.bytes)), 0u) << c.bytes.size();
  }
  // 128 + 128 + 5 is 261, which leaves 5 modulo 256.
  EXPECT_EQ(ByteSum("\x80\x80\x05"), 5u);
}

}  // namespace
}  // namespace kv
