/*
 * Checks a lenient number reader, which gives 0 where the text does not begin with a number, and a
 * hex digit lookup, which gives -1 for a character it does not accept.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kv {
namespace {

TEST(NumberInText, ReadsLikeTheTextBoxesDo) {
  struct Case {
    const char* text;
    double value;
  };
  // Spaces are skipped, even after the sign and between digits, and reading stops at the first
  // character that cannot continue the number: "1.2.3" gives 1.2, and "1,5" gives 1 because a
  // comma is no decimal point.
  const Case cases[] = {
      {"", 0},       {"abc", 0},     {"12", 12},         {"  12", 12}, {"1 2 3", 123},
      {"12abc", 12}, {"-7", -7},     {"+7", 7},          {"- 7", -7},  {"3.25", 3.25},
      {".5", 0.5},   {"1.2.3", 1.2}, {"1,5", 1},         {"--1", 0},   {"12 x 3", 12},
      {"0042", 42},  {"9600", 9600}, {" - 1 . 5", -1.5}, {"-", 0},     {".", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NumberInText(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberInText, NumbersBeyondADoubleKeepTheirSizeAndSign) {
  // Too large for a double: still larger than any range a caller checks, never 0.
  const std::string huge = "1" + std::string(400, '0');
  EXPECT_EQ(NumberInText(huge), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumberInText("-" + huge + ".5"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumberInText("000" + huge), std::numeric_limits<double>::infinity());
  // Too small for a double: 0.
  EXPECT_EQ(NumberInText("0." + std::string(400, '0') + "1"), 0.0);
  // A result of -0.0 would pass too, since it compares equal to 0.0.
  EXPECT_EQ(NumberInText("-." + std::string(400, '0') + "1"), 0.0);
}

TEST(HexDigitValue, LettersAsAsked) {
  const struct {
    char c;
    int upper;  // HexLetters::kUpperCase
    int any;    // HexLetters::kAnyCase
  } cases[] = {
      {'0', 0, 0},   {'9', 9, 9},   {'A', 10, 10}, {'F', 15, 15},  {'a', -1, 10},
      {'f', -1, 15}, {'G', -1, -1}, {'g', -1, -1}, {'@', -1, -1},  {'`', -1, -1},
      {'/', -1, -1}, {':', -1, -1}, {' ', -1, -1}, {'\0', -1, -1},
  };
  // The table includes the ASCII neighbours of the accepted ranges, '/' and ':' around the digits,
  // '@' and 'G', '`' and 'g' around the letters, so a range one too wide fails.
  for (const auto& c : cases) {
    EXPECT_EQ(HexDigitValue(c.c, HexLetters::kUpperCase), c.upper) << c.c;
    EXPECT_EQ(HexDigitValue(c.c, HexLetters::kAnyCase), c.any) << c.c;
  }
}

}  // namespace
}  // namespace kv
