#include "sim/sim_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "link/line_settings.h"
#include "sim/sim_line.h"

namespace kv {
namespace {

using test::DeviceOn;
using test::SimLine;
using test::WithFaults;

struct Pair {
  int baud;
  char parity;
};

const std::vector<Pair> kPairs = {{2400, 'E'}, {2400, 'O'}, {4800, 'E'},  {4800, 'O'},
                                  {9600, 'E'}, {9600, 'O'}, {19200, 'E'}, {19200, 'O'}};

std::string Settings(const Pair& p) {
  return DialogueLineSettings(std::to_string(p.baud), std::string(1, p.parity));
}

// The whole probe as the PC runs it, on every pair against a device on every pair: only the
// device's own pair gets an answer, and there the full identity.
TEST(SimDeviceLine, AnswersOnlyOnItsOwnLine) {
  for (const Pair& device_pair : kPairs) {
    SimLine line(DeviceOn(device_pair.baud, device_pair.parity));
    for (const Pair& pc_pair : kPairs) {
      SCOPED_TRACE(Settings(device_pair) + " probed with " + Settings(pc_pair));
      line.Open(Settings(pc_pair));
      const Bytes call = line.Talk("S", 0.5);
      const bool same = pc_pair.baud == device_pair.baud && pc_pair.parity == device_pair.parity;
      if (same) {
        EXPECT_EQ(call, "A");
        EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
        EXPECT_EQ(line.Talk("A"), "");
        EXPECT_EQ(line.Talk("N"), "");
      } else {
        EXPECT_EQ(call, "");
        EXPECT_EQ(line.Talk("K"), "");
      }
      line.port.Close();
    }
  }
}

TEST(SimDeviceLine, OtherFramesAtTheRightBaudAreGarbage) {
  SimLine line(DeviceOn(19200, 'E'));
  for (const char* settings : {"19200,n,8,1", "19200,E,8,1", "19200,E,7,2", "19200,O,7,1"}) {
    SCOPED_TRACE(settings);
    line.Open(settings);
    EXPECT_EQ(line.Talk("S"), "");
    line.port.Close();
  }
  EXPECT_EQ(line.device.steps(), 0);
  EXPECT_TRUE(line.device.units().empty());
}

// A call heard right, a request heard wrong: the device loses the call and takes the next "K"
// outside a call, where it means nothing.
TEST(SimDeviceLine, GarbageMakesTheDeviceForgetTheCall) {
  SimLine line(DeviceOn(4800, 'E'));
  line.Open("4800,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  line.port.SetSettings("4800,O,7,1");
  EXPECT_EQ(line.Talk("K"), "");
  line.port.SetSettings("4800,E,7,1");
  EXPECT_EQ(line.Talk("K"), "");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
}

// The PC switching its settings before it reads loses the answer, as a real receiver would.
TEST(SimDeviceLine, AnswerIsLostToAPcListeningWithOtherSettings) {
  SimLine line(DeviceOn(9600, 'O'));
  line.Open("9600,O,7,1");
  line.port.Write("S");
  line.port.SetSettings("9600,E,7,1");
  line.clock.Advance(0.1);
  EXPECT_EQ(line.port.ReadAll(), "");
  line.port.SetSettings("9600,O,7,1");
  EXPECT_EQ(line.port.ReadAll(), "");
}

TEST(SimDeviceIdentity, EachModel) {
  struct Case {
    SimModel model;
    const char* identity;
  };
  for (const Case& c : {Case{SimModel::kKv1, "KV 1 SW 1.07 14.03.97\r"},
                        Case{SimModel::kKv2, "KV 2 SW 2.31 02.11.01\r"},
                        Case{SimModel::kKv3, "KV 3 SW 3.40 27.05.08\r"}}) {
    SCOPED_TRACE(c.identity);
    SimLine line(DeviceOn(2400, 'O', c.model));
    line.Open("2400,O,7,1");
    EXPECT_EQ(line.Talk("S"), "A");
    const Bytes identity = line.Talk("K");
    EXPECT_EQ(identity, c.identity);
    // 21 characters and CR: type, the separating blank, 16 characters of software level.
    ASSERT_EQ(identity.size(), 22u);
    EXPECT_EQ(identity[4], ' ');
  }
}

TEST(SimDeviceIdentity, WithoutIdentityAnswersN) {
  SimLine line(WithFaults("sim:KV2?ident=none&line=9600E"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("K"), "N\r");
  EXPECT_EQ(line.Talk("A"), "");
  EXPECT_EQ(line.Talk("N"), "");
}

TEST(SimDeviceIdentity, SoftwareLevelTakenAsGiven) {
  SimLine line(WithFaults("sim:KV3?level=SW%203.40%2027.05.08%20EXTRA123"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  const Bytes identity = line.Talk("K");
  EXPECT_EQ(identity, "KV 3 SW 3.40 27.05.08 EXTRA123\r");
  EXPECT_EQ(identity.size(), 31u);  // 30 characters and CR
}

// What the device does with units outside the ones it serves.
TEST(SimDeviceDialogue, UnitsOutsideACallAndUnservedRequests) {
  struct Case {
    std::vector<std::string> sent;
    std::vector<std::string> answers;
  };
  const std::vector<Case> cases = {
      // outside a call only "S" is answered
      {{"K", "A", "N", "P", "\r"}, {"", "", "", "", ""}},
      // a request the device does not serve ends the exchange with "R"
      {{"S", "Q"}, {"A", "R"}},
      {{"S", "x"}, {"A", "R"}},
      // requests with fields are taken up to CR first (and these fields are refused)
      {{"S", "J    1234567x:     ", "\r"}, {"A", "", "R"}},
      // the PC's "N" after a wrong answer cancels the call quietly; so does its "A"
      {{"S", "N", "K"}, {"A", "", ""}},
      {{"S", "A", "K"}, {"A", "", ""}},
      // a second call inside a call is a call
      {{"S", "S", "K"}, {"A", "A", "KV 3 SW 3.40 27.05.08\r"}},
  };
  for (const Case& c : cases) {
    SimLine line(DeviceOn(9600, 'E'));
    line.Open("9600,E,7,1");
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(c.sent) + " unit " + std::to_string(i));
      EXPECT_EQ(line.Talk(c.sent[i]), c.answers[i]);
    }
  }
}

TEST(SimDeviceDialogue, StepsCountEveryUnitHeardOnTheLine) {
  SimLine line(DeviceOn(9600, 'E'));
  line.Open("9600,E,7,1");
  line.Talk("S");
  line.Talk("K");
  line.Talk("A");
  line.Talk("N");
  line.Talk("S");
  line.Talk("Z    12345678: 0001\r");
  EXPECT_EQ(line.device.steps(), 6);
  EXPECT_EQ(line.device.units(),
            (std::vector<Bytes>{"S", "K", "A", "N", "S", "Z    12345678: 0001\r"}));
}

TEST(SimDeviceDialogue, ACallIsForgottenAfterTwoSecondsOfSilence) {
  SimLine line(DeviceOn(9600, 'E'));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S", 2.5), "A");
  EXPECT_EQ(line.Talk("K"), "");
  EXPECT_EQ(line.Talk("S", 1.5), "A");
  EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
}

// The probe "S", "K", "A", "N" is steps 1 to 4; each reply fault on the call and on "K".
TEST(SimDeviceFaults, ReplyFaults) {
  struct Case {
    const char* name;
    const char* call;
    const char* identity;
  };
  const std::vector<Case> cases = {
      {"sim:KV3?silent=1", "", ""},  // a "K" outside a call goes unanswered
      {"sim:KV3?silent=2", "A", ""},
      // "AK" is the device's; it is still in the call, so the PC's "K" is the request
      {"sim:KV3?extra=1", "AK", "KV 3 SW 3.40 27.05.08\r"},
      {"sim:KV3?extra=1:xy%0D", "Axy\r", "KV 3 SW 3.40 27.05.08\r"},
      {"sim:KV3?extra=2:ABCDEFGH", "A", "KV 3 SW 3.40 27.05.08\rABCDEFGH"},
      {"sim:KV3?refuse=1", "R", ""},
      {"sim:KV3?refuse=2", "A", "R"},
      {"sim:KV3?garbage=1", "X?#", ""},
      {"sim:KV3?garbage=2:%7F%01", "A", "\x7f\x01"},
      {"sim:KV3?wait=2:1", "A", "NKV 3 SW 3.40 27.05.08\r"},
      {"sim:KV3?wait=1:2", "NNA", "KV 3 SW 3.40 27.05.08\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimLine line(WithFaults(c.name));
    line.Open("9600,E,7,1");
    EXPECT_EQ(line.Talk("S", 2.0), c.call);
    EXPECT_EQ(line.Talk("K", 2.0), c.identity);
  }
}

// The extra text comes in one piece with the reply: read as often as the PC likes, the first
// read that delivers anything delivers both.
TEST(SimDeviceFaults, ExtraComesInOnePieceWithTheReply) {
  struct Case {
    const char* name;
    const char* call;      // the one read that brings the answer to "S"
    const char* identity;  // the one read that brings the answer to "K"; "" = not looked at
  };
  for (const Case& c : {Case{"sim:KV3?extra=1&line=2400E", "AK", ""},
                        Case{"sim:KV3?extra=1:xyz%0D&line=2400E", "Axyz\r", ""},
                        Case{"sim:KV3?extra=2&line=2400E", "A", "KV 3 SW 3.40 27.05.08\rK"}}) {
    SCOPED_TRACE(c.name);
    SimLine line(WithFaults(c.name));
    line.Open("2400,E,7,1");
    line.port.Write("S");
    const auto call = line.Listen(0.5, 0.0001);
    ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(call[0].bytes, c.call);
    if (*c.identity != '\0') {
      line.port.Write("K");
      const auto identity = line.Listen(0.5, 0.0001);
      ASSERT_EQ(identity.size(), 1u);
      EXPECT_EQ(identity[0].bytes, c.identity);
    }
  }
}

// A huge count of "N"s is sent as it is due, half a second apart, not built at once.
TEST(SimDeviceFaults, ManyNotYetsComeOneByOne) {
  SimLine line(WithFaults("sim:KV3?wait=1:1000000"));
  line.Open("9600,E,7,1");
  line.port.Write("S");
  Bytes got;
  double previous = 0.0;
  for (int i = 0; i < 20; ++i) {
    const Bytes read = line.FirstRead(1.0);
    EXPECT_EQ(read, "N");
    if (i > 0) {
      EXPECT_NEAR(line.clock.Now() - previous, 0.5 + 10.0 / 9600, 1e-5);
    }
    previous = line.clock.Now();
  }
  // The device is still sending: its next "N" half a second on.
  ASSERT_TRUE(line.device.NextOutputTime().has_value());
  EXPECT_NEAR(*line.device.NextOutputTime() - previous, 0.5 + 10.0 / 9600, 1e-5);
}

TEST(SimDeviceFaults, SilentAtSeveralStepsAnswersTheThirdCall) {
  SimLine line(WithFaults("sim:KV3?silent=1,2"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "");
  EXPECT_EQ(line.Talk("S"), "");
  EXPECT_EQ(line.Talk("S"), "A");
}

TEST(SimDeviceFaults, EveryStep) {
  SimLine line(WithFaults("sim:KV3?refuse=*"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "R");
  EXPECT_EQ(line.Talk("S"), "R");
  EXPECT_EQ(line.Talk("A"), "R");  // even units taken quietly
}

// The "N"s come half a second apart, so a PC that waits a second between frames keeps waiting.
TEST(SimDeviceFaults, NotYetIsPacedWithinTheFrameGap) {
  SimLine line(WithFaults("sim:KV3?wait=2:3"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  line.port.Write("K");
  const double sent = line.clock.Now();
  const auto arrivals = line.Listen(3.0);
  Bytes all;
  double previous = sent;
  for (const auto& a : arrivals) {
    EXPECT_LT(a.time - previous, 1.0);
    previous = a.time;
    all += a.bytes;
  }
  EXPECT_EQ(all, "NNNKV 3 SW 3.40 27.05.08\r");
  ASSERT_GE(arrivals.size(), 4u);
  EXPECT_EQ(arrivals[0].bytes, "N");
  EXPECT_EQ(arrivals[1].bytes, "N");
  EXPECT_EQ(arrivals[2].bytes, "N");
  EXPECT_GT(arrivals[1].time - arrivals[0].time, 0.4);
  EXPECT_GT(arrivals[3].time - arrivals[2].time, 0.4);
}

TEST(SimDeviceFaults, DroppedLineFailsUntilReopened) {
  SimLine line(WithFaults("sim:KV3?drop=2"));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  line.port.Write("K");
  line.clock.Advance(0.1);
  EXPECT_THROW(line.port.ReadAll(), PortError);
  EXPECT_THROW(line.port.Write("A"), PortError);
  EXPECT_TRUE(line.device.LineDown(line.clock.Now()));
  line.port.Close();  // never fails
  line.port.Open();
  EXPECT_FALSE(line.device.LineDown(line.clock.Now()));
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
}

// The drop comes with the unit's arrival, not with the write: a read before the "K" has
// reached the device still works.
TEST(SimDeviceFaults, DropTakesEffectWhenTheUnitArrives) {
  SimLine line(WithFaults("sim:KV3?drop=1&line=2400E"));
  line.Open("2400,E,7,1");
  line.port.Write("S");
  EXPECT_EQ(line.port.ReadAll(), "");
  line.clock.Advance(0.010);
  EXPECT_THROW(line.port.ReadAll(), PortError);
}

TEST(SimDeviceFaults, FailingOpenings) {
  SimLine line(WithFaults("sim:KV3?openfail=1,3"));
  line.port.SetSettings("9600,E,7,1");
  EXPECT_THROW(line.port.Open(), PortError);
  EXPECT_FALSE(line.port.IsOpen());
  line.port.Open();
  EXPECT_EQ(line.Talk("S"), "A");
  line.port.Close();
  EXPECT_THROW(line.port.Open(), PortError);
  line.port.Open();
  EXPECT_TRUE(line.port.IsOpen());
  EXPECT_EQ(line.device.openings(), 4);
}

// Character times at each baud: 7 data bits, parity and one stop bit make ten bits. "S" reaches
// the device after one character, its "A" after the turnaround and one more character.
TEST(SimDeviceTiming, ReplyBecomesReadableAfterTwoCharactersAndTheTurnaround) {
  for (int baud : {2400, 4800, 9600, 19200}) {
    SCOPED_TRACE(baud);
    SimLine line(DeviceOn(baud, 'E'));
    const std::string settings = std::to_string(baud) + ",E,7,1";
    line.Open(settings);
    const double character = 10.0 / baud;
    EXPECT_DOUBLE_EQ(CharacterTime(*ParseLineSettings(settings)), character);
    const double due = 2 * character + line.device.config().timing.turnaround;
    line.port.Write("S");
    line.clock.Advance(due - 0.0002);
    EXPECT_EQ(line.port.ReadAll(), "");
    line.clock.Advance(0.0004);
    EXPECT_EQ(line.port.ReadAll(), "A");
  }
}

TEST(SimDeviceTiming, IdentityTricklesInCharacterByCharacter) {
  SimLine line(DeviceOn(2400, 'O'));
  line.Open("2400,O,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  line.port.Write("K");
  const double character = 10.0 / 2400;
  // "K" takes one character, then the turnaround, then the first five characters "KV 3 ".
  line.clock.Advance(character + 0.002 + 5 * character + 0.0001);
  EXPECT_EQ(line.port.ReadAll(), "KV 3 ");
  line.clock.Advance(16 * character);
  EXPECT_EQ(line.port.ReadAll(), "SW 3.40 27.05.08");
  line.clock.Advance(character);
  EXPECT_EQ(line.port.ReadAll(), "\r");
}

// Writes go out one after the other, so a second write waits for the first to leave the port.
TEST(SimDeviceTiming, BackToBackWritesQueueOnTheLine) {
  SimLine line(DeviceOn(2400, 'E'));
  line.Open("2400,E,7,1");
  line.port.Write("SSSS");
  line.port.Write("K");
  const double character = 10.0 / 2400;
  // Each "S" arrives a character after the one before, so the four "A"s follow one character
  // apart; the identity starts only after the "K" has arrived, a character after the last "S".
  line.clock.Advance(4.5 * character + 0.002);
  EXPECT_EQ(line.port.ReadAll(), "AAA");
  line.clock.Advance(character);
  EXPECT_EQ(line.port.ReadAll(), "A");
  EXPECT_EQ(line.Talk("", 0.5), "KV 3 SW 3.40 27.05.08\r");
}

}  // namespace
}  // namespace kv
