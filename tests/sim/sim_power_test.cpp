/*
 * Puts the status request to a simulated device over a SimLine and judges the decoded numbers. Ask
 * holds one whole call, and ParseReply checks the raw reply before splitting it into fields. Each
 * line is opened with the settings its device was built with, because a device on other settings
 * stays silent.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/sim_line.h"

namespace kv {
namespace {

using test::DeviceOn;
using test::SimLine;

struct Status {
  int fields[6];
};

int Hex(const Bytes& text) {
  return std::stoi(text, nullptr, 16);
}

// The reply as the protocol gives it: a leading character, six fields of four upper-case
// hexadecimal digits, CR.
Status ParseReply(const Bytes& reply) {
  EXPECT_EQ(reply.size(), 26U) << reply;
  EXPECT_EQ(reply.back(), '\r');
  // The search starts at 1 to pass the leading character; six fields of four digits then put the
  // CR at 25.
  EXPECT_EQ(reply.find_first_not_of("0123456789ABCDEF", 1), 25U) << reply;
  Status s{};
  for (int i = 0; i < 6; ++i) {
    // A failed check above does not end the function, so a short reply yields -1 here instead of
    // an exception from substr.
    s.fields[i] =
        reply.size() >= 25 ? Hex(reply.substr(1 + 4 * static_cast<std::size_t>(i), 4)) : -1;
  }
  return s;
}

// One status request in a call, the way the PC sends it.
Bytes Ask(SimLine& line, unsigned level = 255) {
  // The default level 255 has 127 in its low seven bits, beyond 100, so a plain request leaves the
  // charge alone.
  EXPECT_EQ(line.Talk("S"), "A");
  const Bytes reply = line.Talk(Bytes(">") + Char(level) + "\r");
  line.Talk("A");
  return reply;
}

TEST(SimPower, AnswersTheStatusRequestWithSixFields) {
  SimLine line(DeviceOn(9600, 'E'));
  line.Open("9600,E,7,1");
  const Status s = ParseReply(Ask(line));
  EXPECT_GE(s.fields[0], 0);
  EXPECT_LE(s.fields[0], 1000);          // charge, tenths of a percent
  EXPECT_LE(s.fields[1], 1000);          // capacity
  EXPECT_NEAR(s.fields[2], 12000, 100);  // supply unit, millivolts
  EXPECT_NEAR(s.fields[3], 7000, 500);   // battery
  EXPECT_NEAR(s.fields[4], 125, 20);     // temperature + 100
  EXPECT_GE(s.fields[5], 1);
  EXPECT_LE(s.fields[5], 10);
}

TEST(SimPower, TakesExactlyThreeCharactersSoALevelOf13IsACr) {
  SimLine line(DeviceOn(9600, 'E'));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk(">"), "");
  EXPECT_EQ(line.Talk("\r"), "");  // the level byte
  // The first CR was used up as level 13, so this one ends the request; 13 percent is 130 tenths.
  const Status s = ParseReply(line.Talk("\r"));
  EXPECT_EQ(s.fields[0], 130);
}

TEST(SimPower, TakesASimulatedLevelIntoItsChargeFromTheLowSevenBits) {
  struct Case {
    unsigned level;
    int charge;  // -1: the charge goes on as it was
  };
  // 0xB2 is 128 + 50 and counts as 50; 255 leaves 127 and, like 101, is past 100 and ignored.
  const Case cases[] = {{50, 500}, {0, 0}, {100, 1000}, {0xB2, 500}, {255, -1}, {101, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SimLine line(DeviceOn(4800, 'O'));
    line.Open("4800,O,7,1");
    const int before = ParseReply(Ask(line)).fields[0];
    const int after = ParseReply(Ask(line, c.level)).fields[0];
    if (c.charge >= 0) {
      EXPECT_EQ(after, c.charge);
    } else {
      EXPECT_NEAR(after, before, 20);
      // From a charge of 990 up, 1010 would pass the tolerance above, so it is ruled out
      // separately.
      EXPECT_NE(after, 1010);
    }
  }
}

TEST(SimPower, ValuesDriftSlowlyAndTheStateChangesNowAndThen) {
  SimLine line(DeviceOn(19200, 'E'));
  line.Open("19200,E,7,1");
  std::set<int> states;
  std::set<int> charges;
  Status previous = ParseReply(Ask(line));
  for (int i = 0; i < 400; ++i) {
    const Status s = ParseReply(Ask(line));
    // The limits apply between neighbouring replies; the two sets show that the values still move
    // over the whole run.
    EXPECT_LE(std::abs(s.fields[0] - previous.fields[0]), 2) << i;
    EXPECT_LE(std::abs(s.fields[2] - previous.fields[2]), 80) << i;
    EXPECT_LE(std::abs(s.fields[4] - previous.fields[4]), 1) << i;
    EXPECT_GE(s.fields[5], 1);
    EXPECT_LE(s.fields[5], 10);
    states.insert(s.fields[5]);
    charges.insert(s.fields[0]);
    previous = s;
  }
  EXPECT_GE(states.size(), 3U);
  EXPECT_GE(charges.size(), 50U);
}

TEST(SimPower, OnlyAKv3ServesIt) {
  for (const SimModel model : {SimModel::kKv1, SimModel::kKv2}) {
    SimLine line(DeviceOn(9600, 'E', model));
    line.Open("9600,E,7,1");
    EXPECT_EQ(line.Talk("S"), "A");
    EXPECT_EQ(line.Talk(">"), "");
    // "d" is character 100, a valid level, so the refusal comes from the model and not from the
    // level.
    EXPECT_EQ(line.Talk("d"), "");
    EXPECT_EQ(line.Talk("\r"), "R");
  }
}

}  // namespace
}  // namespace kv
