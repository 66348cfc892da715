/*
 * Drives ConnectionTest against a small scripted device in virtual time, either through
 * DetectLine, which tries the configured line and then a fixed list, or through Probe, which tries
 * one pair. The device answers only while the port is set to its own line, so the openings,
 * writes, record fields and clock show which way a call went. A test sets up device and record
 * before the call, because the answers are worked out when the PC writes.
 */
#include "link/connection_test.h"

#include <gtest/gtest.h>

#include <utility>

#include "link/link_texts.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using test::FakeClock;
using test::FakeComm;
using test::RecordingUi;

// Exactly 21 characters, 5 up to the second space and 16 after it: the length to which a longer
// identity is cut.
const std::string kIdent = "KV 3 0123456789ABCDEF";

// A device that answers only on its own line: "S" with the first answer, "K" with the identity.
struct FakeKelvane {
  std::string line = "9600,E,7,1";
  std::string first_answer = "A";
  double answer_delay = 0.01;                                                      // after "S"
  std::vector<std::pair<std::string, double>> identity = {{kIdent + '\r', 0.05}};  // after "K"

  // The callback keeps a pointer to this object and reads its fields at the moment of a write. A
  // test may therefore change them after attaching, but the object must stay where it is while the
  // port is used.
  void Attach(FakeComm& comm) {
    comm.peer = [this](FakeComm& c, const std::string& written) {
      if (c.settings() != line) {
        return;
      }
      if (written == "S") {
        c.Deliver(first_answer, answer_delay);
      } else if (written == "K") {
        // The delays count from the write of "K", not from one another: pieces at 0.05, 0.2 and
        // 0.3 s are complete after 0.3 s.
        for (const auto& [bytes, delay] : identity) {
          c.Deliver(bytes, delay);
        }
      }
    };
  }
};

// The connection test on a scripted device. A test of many cases makes one for each case.
struct ProbeRig {
  ProbeRig() { device.Attach(comm); }

  // The line settings of every opening, in order.
  std::vector<std::string> Probes() const {
    std::vector<std::string> out;
    for (const auto& e : comm.events) {
      if (e.what == "open") {
        out.push_back(e.data);
      }
    }
    return out;
  }

  FakeClock clock;
  FakeComm comm{clock};
  RecordingUi ui{clock};
  Settings settings;
  FakeKelvane device;
  // Declared last because it is built from the members above, and members are constructed in the
  // order of declaration.
  ConnectionTest test{comm, settings, clock, ui};
};

class ConnectionTestTest : public ::testing::Test, protected ProbeRig {};

using Strings = std::vector<std::string>;

// The configured pair goes first and the list then starts from its beginning, so 4800 E is the
// fourth opening. The pair found replaces the configured one in the record.
TEST_F(ConnectionTestTest, SearchFindsTheDeviceOnAnotherPair) {
  device.line = "4800,E,7,1";
  settings.BaudRate = "9600";
  settings.Parity = "O";
  std::vector<std::pair<std::string, std::string>> shown;
  const bool connected = test.DetectLine(
      [&](std::string_view baud, std::string_view parity) { shown.emplace_back(baud, parity); });
  EXPECT_TRUE(connected);
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.BaudRate, "4800");
  EXPECT_EQ(settings.Parity, "E");
  EXPECT_EQ(settings.DeviceIdent, kIdent);
  EXPECT_EQ(Probes(), (Strings{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1"}));
  const std::vector<std::pair<std::string, std::string>> expected_shown = {
      {"9600", "O"}, {"2400", "E"}, {"2400", "O"}, {"4800", "E"}};
  EXPECT_EQ(shown, expected_shown);
  // "A" and "N" go out as two units after the identity.
  EXPECT_EQ(comm.Writes(), (Strings{"S", "S", "S", "S", "K", "A", "N"}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(comm.IsOpen());
}

// Each half is compared as exact text and falls back by itself, the speed to 9600 and the parity
// to E. So "019200" becomes 9600 while its O stays, and a lower-case "o" becomes E.
TEST_F(ConnectionTestTest, ConfiguredLineIsNormalisedBeforeTheFirstProbe) {
  struct Case {
    std::string baud, parity;
    std::string first_probe;
    std::string baud_after, parity_after;  // with no device: what stays in the record
  };
  const Case cases[] = {
      {"1200", "N", "9600,E,7,1", "9600", "E"},    {"", "", "9600,E,7,1", "9600", "E"},
      {"9600 ", "o", "9600,E,7,1", "9600", "E"},   {"019200", "O", "9600,O,7,1", "9600", "O"},
      {"19200", "O", "19200,O,7,1", "19200", "O"}, {"2400", "E", "2400,E,7,1", "2400", "E"},
      {"4800", "\\", "4800,E,7,1", "4800", "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud + "/" + c.parity);
    ProbeRig r;
    r.device.line = "none";
    r.settings.BaudRate = c.baud;
    r.settings.Parity = c.parity;
    EXPECT_FALSE(r.test.DetectLine());
    EXPECT_EQ(r.Probes().front(), c.first_probe);
    EXPECT_EQ(r.settings.BaudRate, c.baud_after);
    EXPECT_EQ(r.settings.Parity, c.parity_after);
  }
}

// One configured pair and eight from the list, half a second each: 9 * 0.5 = 4.5 s. The list does
// not skip the pair already tried, hence 9600 O appears twice.
TEST_F(ConnectionTestTest, NoDeviceNineProbesOfHalfASecond) {
  device.line = "none";
  settings.Connected = true;  // from an earlier test
  settings.DeviceIdent = kIdent;
  EXPECT_FALSE(test.DetectLine());
  // A failed search must clear what an earlier success left, or the record would still claim a
  // device.
  EXPECT_FALSE(settings.Connected);
  EXPECT_EQ(settings.DeviceIdent, "");
  EXPECT_EQ(Probes(), (Strings{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1", "4800,O,7,1",
                               "9600,E,7,1", "9600,O,7,1", "19200,E,7,1", "19200,O,7,1"}));
  EXPECT_EQ(comm.Writes(), Strings(9, "S"));
  EXPECT_GE(clock.Now(), 4.5);
  EXPECT_LT(clock.Now(), 4.55);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(comm.IsOpen());
}

// A reply counts from 22 bytes on, the CR included: 21 characters fail without CR and pass with
// it. A lone "N", with or without CR, is a success with the identity "?". The closing "A" and "N"
// go out even when the identity is rejected.
TEST_F(ConnectionTestTest, IdentityReplies) {
  const std::string thirty = "KV 2 0123456789ABCDEFGHIJKLMNO";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> reply;
    int result;
    std::string ident;
  };
  const Case cases[] = {
      {"21 characters and CR", {{kIdent + '\r', 0.05}}, 1, kIdent},
      {"30 characters: the first 21", {{thirty + '\r', 0.05}}, 1, thirty.substr(0, 21)},
      {"N and CR: no identity", {{"N\r", 0.05}}, 1, "?"},
      {"N alone", {{"N", 0.05}}, 1, "?"},
      {"a long answer beginning with N is an identity",
       {{"N" + thirty + '\r', 0.05}},
       1,
       ("N" + thirty).substr(0, 21)},
      {"in pieces",
       {{"KV 1 0123", 0.05}, {"456789ABCDEF", 0.2}, {"\r", 0.3}},
       1,
       "KV 1 0123456789ABCDEF"},
      {"22 characters without CR, taken when the second is over",
       {{kIdent + "X", 0.05}},
       1,
       kIdent},
      {"too short", {{"KV 3 0.1\r", 0.05}}, 0, ""},
      {"21 characters without CR", {{kIdent, 0.05}}, 0, ""},
      {"nothing", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRig r;
    r.device.identity = c.reply;
    EXPECT_EQ(r.test.Probe("9600", "E"), c.result);
    EXPECT_EQ(r.settings.DeviceIdent, c.ident);
    EXPECT_EQ(r.comm.Writes(), (Strings{"S", "K", "A", "N"}));
    EXPECT_FALSE(r.comm.IsOpen());
  }
}

TEST_F(ConnectionTestTest, IdentityWaitRunsFromTheSameStartAsTheFirstAnswer) {
  struct Case {
    double answer_at;    // after "S"
    double identity_at;  // after "K"
    std::string first_answer;
    int result;
    Strings writes;
  };
  const Case cases[] = {
      {0.45, 0.5, "A", 1, {"S", "K", "A", "N"}},   // 0.95 s after "S"
      {0.45, 0.56, "A", 0, {"S", "K", "A", "N"}},  // 1.01 s after "S", only 0.56 s after "K"
      {0.52, 0.05, "A", 0, {"S"}},                 // the first answer came too late
      {0.01, 0.05, "AK", 0, {"S"}},                // "A" with more in the same read
      {0.01, 0.05, "a", 0, {"S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_at + c.identity_at);
    ProbeRig r;
    r.device.first_answer = c.first_answer;
    r.device.answer_delay = c.answer_at;
    r.device.identity = {{kIdent + '\r', c.identity_at}};
    EXPECT_EQ(r.test.Probe("9600", "E"), c.result);
    EXPECT_EQ(r.comm.Writes(), c.writes);
    EXPECT_FALSE(r.comm.IsOpen());
  }
}

TEST_F(ConnectionTestTest, BusyPortOneMessageNoSearch) {
  settings.ComPort = "2";
  comm.open_failures = 100;
  EXPECT_FALSE(test.DetectLine());
  EXPECT_EQ(ui.messages, Strings{"COM2: lässt sich nicht öffnen!"});
  // A failed opening at the configured pair ends the call; going on through the list would repeat
  // the message for each pair.
  EXPECT_EQ(Probes().size(), 1u);
  EXPECT_TRUE(comm.Writes().empty());
  EXPECT_FALSE(settings.Connected);
  EXPECT_EQ(test.Probe("9600", "E"), kProbeOpenFailed);
}

TEST_F(ConnectionTestTest, FailureAfterTheCallEndsOnlyThatProbeAndSilently) {
  // The line drops for good: every probe reads in vain, the search runs through.
  comm.fail_reads = true;
  EXPECT_FALSE(test.DetectLine());
  EXPECT_EQ(Probes().size(), 9u);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(comm.IsOpen());
}

TEST_F(ConnectionTestTest, FailureAtTheIdentityRequestIsNoAnswerAtThatPair) {
  device.line = "9600,O,7,1";
  // Writes count from 0, so "S" is 0 and "K" is 1. The second visit to 9600 O, the seventh
  // opening, is undisturbed and finds the device.
  comm.fail_write_at = 1;  // the first probe's "K"
  EXPECT_TRUE(test.DetectLine());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Probes(), (Strings{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1", "4800,O,7,1",
                               "9600,E,7,1", "9600,O,7,1"}));
  EXPECT_EQ(settings.DeviceIdent, kIdent);
}

TEST(ParityWordTest, WordsOfTheLabel) {
  EXPECT_EQ(link_texts::ParityWord("E"), "gerade");
  EXPECT_EQ(link_texts::ParityWord("O"), "ungerade");
}

}  // namespace
}  // namespace kv
