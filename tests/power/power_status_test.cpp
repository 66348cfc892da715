/*
 * Pins down how a power status reply becomes display text, how the request is built and when a log
 * entry is due. DecodePowerStatus cuts a reply into 16-bit numbers, and the text helpers turn
 * these into percent, volt, temperature and state strings, which are also tested alone with values
 * no reply can carry. The request and log tests stand apart: they check rules on a preset level
 * and on two clock times. The tests share no state, so their order does not matter.
 */
#include "power/power_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kv {
namespace {

// One reply and what it must decode to. The reply is six groups of four hex digits, in the order
// of the members below, each read as a signed 16-bit number: 03CF is 975, FFFF is -1.
struct DecodeCase {
  const char* reply;  // after the first character
  const char* charge;
  const char* capacity;
  const char* supply;
  const char* battery;
  const char* temperature;
  const char* state;
  int code;
};

TEST(DecodePowerStatus, ShowsTheSixTextsOfAReply) {
  const DecodeCase cases[] = {
      {"03CF03202EE01B58007D0005", "97.5%", "80.0%", "12.000V", "7.000V", " 25°C", "Schnellladung",
       5},
      {"03CF03202EE01B58007D0000", "97.5%", "80.0%", "12.000V", "7.000V", " 25°C", "???", 0},
      {"03CF03202EE01B58007D000B", "97.5%", "80.0%", "12.000V", "7.000V", " 25°C", "???", 11},
      {"FFFF03202EE01B58FFFF0007", "0.1%", "80.0%", "12.000V", "7.000V", "-101°C", "Überladung", 7},
      // Lower-case digits; a field reads up to its first non-digit; no leading digit is 0.
      {"03cf0G20x2EE1b5 007d00 3", "97.5%", "0.0%", "0.000V", "0.437V", " 25°C", "???", 0},
      {"000503E800000000000000FF", "0.5%", "100.0%", "0.000V", "0.000V", "-100°C", "???", 255},
      // The smallest 16-bit values.
      {"800080008000800080008000", "3276.8%", "3276.8%", "32.768V", "32.768V", "-32868°C", "???",
       -32768},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto status = DecodePowerStatus(c.reply);
    // ASSERT, not EXPECT: the lines below dereference the optional, so an empty one must end the
    // test here.
    ASSERT_TRUE(status.has_value());
    // The member names differ from the row's: BatteryCapacity shows the first group,
    // BatteryCheckCapacity the second.
    EXPECT_EQ(status->BatteryCapacity, c.charge);
    EXPECT_EQ(status->BatteryCheckCapacity, c.capacity);
    EXPECT_EQ(status->OperationVoltage, c.supply);
    EXPECT_EQ(status->BatteryVoltage, c.battery);
    EXPECT_EQ(status->Temperature, c.temperature);
    EXPECT_EQ(status->ChargeControllerState, c.state);
    EXPECT_EQ(status->StateCode, c.code);
  }
}

TEST(DecodePowerStatus, NeedsTwentyFourCharactersAndIgnoresWhatFollows) {
  const std::string fields = "03CF03202EE01B58007D0005";
  // One character short of six groups gives no status at all, not a partly filled one.
  EXPECT_FALSE(DecodePowerStatus(fields.substr(0, 23)).has_value());
  EXPECT_FALSE(DecodePowerStatus("").has_value());
  ASSERT_TRUE(DecodePowerStatus(fields).has_value());
  const auto longer = DecodePowerStatus(fields + "\r");
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->ChargeControllerState, "Schnellladung");
  // The raw numbers stay available beside the texts: 975 before the decimal point is set, 125
  // before 100 is subtracted.
  EXPECT_EQ(longer->fields.charge, 975);
  EXPECT_EQ(longer->fields.temperature, 125);
}

TEST(DisplayFormats, FollowTheirDigitRules) {
  // The value counts tenths, with a zero kept before the point. The sign is dropped, so -25 shows
  // as 2.5%.
  const std::pair<int, const char*> percent[] = {{975, "97.5%"},   {5, "0.5%"},  {0, "0.0%"},
                                                 {1000, "100.0%"}, {-1, "0.1%"}, {-25, "2.5%"}};
  for (const auto& [value, text] : percent) {
    EXPECT_EQ(PercentText(value), text) << value;
  }
  // Thousandths, padded to three decimals: 5 gives 0.005V. The sign is dropped here too.
  const std::pair<int, const char*> volt[] = {{12000, "12.000V"}, {6500, "6.500V"},
                                              {500, "0.500V"},    {5, "0.005V"},
                                              {0, "0.000V"},      {-7000, "7.000V"}};
  for (const auto& [value, text] : volt) {
    EXPECT_EQ(VoltText(value), text) << value;
  }
  // The value is 100 above the temperature shown: 95 gives -5. A result of zero or more gets a
  // blank where the minus would stand.
  const std::pair<int, const char*> temperature[] = {
      {125, " 25°C"}, {100, " 0°C"}, {95, "-5°C"}, {0, "-100°C"}, {-1, "-101°C"}};
  for (const auto& [value, text] : temperature) {
    EXPECT_EQ(TemperatureText(value), text) << value;
  }
}

// The helpers take any 32-bit value, not only the 16-bit fields of a reply: the ends of the range
// give their digits, with no overflow on the way (the sanitizer would stop the test).
TEST(DisplayFormats, HoldForEveryValueOfTheirType) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The magnitude 2147483648 is one more than a signed 32-bit integer holds, so negating in that
  // type would overflow.
  EXPECT_EQ(PercentText(kMin), "214748364.8%");
  EXPECT_EQ(PercentText(kMax), "214748364.7%");
  EXPECT_EQ(VoltText(kMin), "2147483.648V");
  EXPECT_EQ(VoltText(kMax), "2147483.647V");
  // Subtracting 100 leaves the 32-bit range, so the result needs a wider type.
  EXPECT_EQ(TemperatureText(kMin), "-2147483748°C");
  EXPECT_EQ(TemperatureText(kMax), " 2147483547°C");
  EXPECT_EQ(ChargeStateText(kMin), "???");
  EXPECT_EQ(ChargeStateText(kMax), "???");
}

TEST(ChargeStateText, NamesTheTenStates) {
  // The index is the state code. Only 1 to 10 have names; 0 and 11 check both edges.
  const char* const names[] = {"???",
                               "Entladung",
                               "Ladung blockiert",
                               "Warten auf Temperatur",
                               "Initialladung",
                               "Schnellladung",
                               "Zeitgesteuerte Ladung",
                               "Überladung",
                               "Ladung beendet",
                               "Akkukontrolle",
                               "Ladung verhindert",
                               "???"};
  for (int code = 0; code <= 11; ++code) {
    EXPECT_EQ(ChargeStateText(code), names[code]) << code;
  }
  EXPECT_EQ(ChargeStateText(-1), "???");
}

// A preset from 0 to 100 goes out as the byte and comes back as -1; anything else sends 255 and
// stays unchanged. So 50 sends 50, and passing the returned -1 next sends 255.
TEST(BuildPowerRequest, SendsALevelOnceAndOtherwise255) {
  struct Case {
    std::int16_t preset;
    unsigned byte;
    std::int16_t after;
  };
  const Case cases[] = {{50, 50, -1},  {0, 0, -1},      {100, 100, -1},
                        {13, 13, -1},  {-1, 255, -1},   {101, 255, 101},
                        {-5, 255, -5}, {255, 255, 255}, {32767, 255, 32767}};
  for (const Case& c : cases) {
    const PowerRequest request = BuildPowerRequest(c.preset);
    // The level is one raw byte, not digits: 0 puts a NUL inside the text and 13 equals the
    // closing CR.
    EXPECT_EQ(request.text, Bytes(">") + Char(c.byte) + "\r") << c.preset;
    EXPECT_EQ(request.PresetLevel, c.after) << c.preset;
  }
}

// Due when the code differs from the logged one, or when the times lie at least 59.5 seconds apart
// in either direction.
TEST(PowerLogDue, OnAChangedStateOrAfterFiftyNineAndAHalfSeconds) {
  struct Case {
    float last;
    float now;
    std::optional<std::int32_t> logged;
    std::int32_t code;
    bool due;
  };
  const Case cases[] = {
      {1000.0F, 1059.4F, 5, 5, false},
      {1000.0F, 1059.5F, 5, 5, true},
      {1000.0F, 1000.0F, 5, 6, true},
      {1000.0F, 1001.0F, std::nullopt, 0, false},  // nothing logged yet counts as state 0
      {1000.0F, 1001.0F, std::nullopt, 5, true},
      {86399.0F, 0.5F, 5, 5, true},  // midnight: the difference is large
      {86390.0F, 2.0F, 5, 5, true},
      {10.0F, 69.4F, 8, 8, false},
      // In single precision 86399.499995 is 86399.5, so this is due although the doubles differ
      // by less than 59.5.
      {86340.0F, static_cast<float>(86399.499995), 5, 5, true},
      // The difference itself is single precision: 59.8F - 0.3F is 59.5 as a float, though
      // 59.4999992 in double.
      {0.3F, 59.8F, 5, 5, true},
      {59.8F, 0.3F, 5, 5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PowerLogDue(c.last, c.now, c.logged, c.code), c.due) << c.last << " " << c.now;
  }
}

}  // namespace
}  // namespace kv
