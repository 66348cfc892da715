// The simulated modem on its own line: what it takes, what it refuses, and its text after a DTR
// pulse.
#include <gtest/gtest.h>

#include <string>

#include "sim/sim_line.h"

namespace kv {
namespace {

using test::Arrival;
using test::SimLine;
using test::WithFaults;

TEST(SimModemTest, ListensOnTheProgramsDefaultLineUnlessToldOtherwise) {
  const LineSettings standard = WithFaults("sim:MODEM").line;
  EXPECT_EQ(standard.baud, 9600);
  EXPECT_EQ(standard.parity, 'O');
  EXPECT_EQ(standard.data_bits, 7);
  const LineSettings told = WithFaults("sim:modem?line=4800E").line;
  EXPECT_EQ(told.baud, 4800);
  EXPECT_EQ(told.parity, 'E');
  EXPECT_EQ(WithFaults("sim:MODEM").model, SimModel::kModem);
}

TEST(SimModemTest, TakesWellFormedMessagesAfterACallAndRefusesTheRest) {
  struct Case {
    const char* message;
    const char* answer;
  } const cases[] = {
      {"*012 181226 0930\r", "A"},         {"#00001234: 0017    12.5 \r", "A"},
      {"#16777216: 0999 x -12.5 \r", "A"}, {"#00000001: 0001 s  1#.# \r", "A"},
      {"*012 181226 930\r", "R"},                       // one digit short
      {"*01a 181226 0930\r", "R"},                      // a letter in the office code
      {"#00001234: 0017    12.5\r", "R"},               // no blank before CR
      {"#00001234: 0017   +12.5 \r", "R"},              // "+" is no sign
      {"#00001234: 0017   -12a5 \r", "R"}, {"K", "R"},  // a Kelvane request
  };
  SimLine line(WithFaults("sim:MODEM"));
  line.Open("9600,O,7,1");
  for (const Case& c : cases) {
    EXPECT_EQ(line.Talk("S"), "A") << c.message;
    EXPECT_EQ(line.Talk(c.message), c.answer) << c.message;
  }
  // Without a call a message is nothing to it.
  EXPECT_EQ(line.Talk("*012 181226 0930\r"), "");
}

TEST(SimModemTest, FaultScriptWorksOnCallsAndMessages) {
  struct Case {
    const char* name;
    const char* call_answer;
    const char* message_answer;
  } const cases[] = {
      {"sim:MODEM?silent=1", "", ""},      {"sim:MODEM?silent=2", "A", ""},
      {"sim:MODEM?wait=2:1", "A", "NA"},   {"sim:MODEM?refuse=2", "A", "R"},
      {"sim:MODEM?garbage=2", "A", "X?#"}, {"sim:MODEM?garbage=1:Q", "Q", ""},
  };
  for (const Case& c : cases) {
    SimLine line(WithFaults(c.name));
    line.Open("9600,O,7,1");
    EXPECT_EQ(line.Talk("S"), c.call_answer) << c.name;
    EXPECT_EQ(line.Talk("*012 181226 0930\r", 2.0), c.message_answer) << c.name;
  }
}

TEST(SimModemTest, SendsItsTextWhenDtrComesBackAfterAPulse) {
  SimLine line(WithFaults("sim:MODEM"));
  line.Open("9600,O,7,1");
  line.port.SetDtr(false);
  line.clock.Advance(1.0);
  line.port.SetDtr(true);
  const std::vector<Arrival> lines = line.Listen(2.0, 0.001);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].bytes, "RLX-Modem 2400\r");
  EXPECT_EQ(lines[1].bytes, "Leitung frei\r");
  EXPECT_EQ(lines[2].bytes, "BEREIT\r");
  // Each line a moment after the one before, all well within the PC's second of patience.
  EXPECT_LT(lines[1].time - lines[0].time, 1.0);
  EXPECT_LT(lines[2].time - lines[1].time, 1.0);
  EXPECT_EQ(line.device.steps(), 0);
}

TEST(SimModemTest, AShortDropOrAKelvaneGivesNoText) {
  SimLine modem(WithFaults("sim:MODEM"));
  modem.Open("9600,O,7,1");
  modem.port.SetDtr(false);
  modem.clock.Advance(0.1);
  modem.port.SetDtr(true);
  EXPECT_TRUE(modem.Listen(2.0, 0.001).empty());
  // DTR on without a drop before it.
  modem.port.SetDtr(true);
  EXPECT_TRUE(modem.Listen(2.0, 0.001).empty());

  SimLine kelvane(WithFaults("sim:KV3"));
  kelvane.Open("9600,E,7,1");
  kelvane.port.SetDtr(false);
  kelvane.clock.Advance(1.0);
  kelvane.port.SetDtr(true);
  EXPECT_TRUE(kelvane.Listen(2.0, 0.001).empty());
}

}  // namespace
}  // namespace kv
