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
  EXPECT_EQ(NumberInText("-." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace
}  // namespace kv
