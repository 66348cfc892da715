/*
 * Checks the packers that turn decimal text and numbers into bytes, low byte first. Digit strings
 * become packed BCD, a sign with four digits becomes a 16-bit two's complement value, and a plain
 * number becomes a word. The two text packers return an empty optional for what they refuse, so
 * accepted and refused texts are tested apart.
 */
#include "tables/bcd_pack.h"

#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace kv {
namespace {

using test::B;

TEST(PackBcdTest, PacksDigitPairsFromTheRight) {
  struct Case {
    const char* digits;
    Bytes packed;
  };
  // The empty text packs to no bytes; it is not refused.
  const Case cases[] = {
      {"1023", B({0x23, 0x10})},
      {"0123", B({0x23, 0x01})},
      {"123", B({0x23, 0x01})},  // an odd count gets a leading 0
      {"00004711", B({0x11, 0x47, 0x00, 0x00})},
      {"12345678", B({0x78, 0x56, 0x34, 0x12})},
      {"9", B({0x09})},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> packed = PackBcd(c.digits);
    ASSERT_TRUE(packed.has_value()) << c.digits;
    EXPECT_EQ(*packed, c.packed) << c.digits;
  }
}

TEST(PackBcdTest, RefusesAnythingButDigits) {
  for (const char* text : {"12a4", " 123", "-1", "1.5", "A"}) {
    EXPECT_FALSE(PackBcd(text).has_value()) << text;
  }
}

TEST(PackSigned16Test, PacksTheSignedDifferenz) {
  struct Case {
    const char* text;
    Bytes packed;
  };
  // Negative values are two's complement: -50 is 65536 - 50 = 0xFFCE, stored as CE FF, and "-0000"
  // equals " 0000".
  const Case cases[] = {
      {" 0100", B({0x64, 0x00})}, {"-0050", B({0xCE, 0xFF})}, {"-0001", B({0xFF, 0xFF})},
      {"-9999", B({0xF1, 0xD8})}, {" 9999", B({0x0F, 0x27})}, {"-0000", B({0x00, 0x00})},
      {" 0000", B({0x00, 0x00})},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> packed = PackSigned16(c.text);
    ASSERT_TRUE(packed.has_value()) << c.text;
    EXPECT_EQ(*packed, c.packed) << c.text;
  }
}

TEST(PackSigned16Test, RefusesOtherTexts) {
  // A blank or a minus must stand before exactly four digits, so "00100" fails although it is five
  // characters long.
  for (const char* text : {"+0100", " 010", "-00500", " 01a0", "00100", "", "-"}) {
    EXPECT_FALSE(PackSigned16(text).has_value()) << text;
  }
}

TEST(PackWordTest, LowByteFirst) {
  EXPECT_EQ(PackWord(0x8008), B({0x08, 0x80}));
  EXPECT_EQ(PackWord(0), B({0, 0}));
  EXPECT_EQ(PackWord(1000), B({0xE8, 0x03}));
  EXPECT_EQ(PackWord(65535), B({0xFF, 0xFF}));
}

}  // namespace
}  // namespace kv
