/*
 * Drives Dialogue::Exchange with scripted answers and checks what it sends, logs and returns and
 * what it does to the port. An exchange calls with "S" until the other side says "A", sends the
 * request and collects the reply. With a Kelvane it opens the port itself, normally ends with "A"
 * or "N" and closes the port again; with a modem the port must already be open and stays so. The
 * answers are bound to the writes in order, so one write more or less shifts the rest of the
 * script.
 */
#include "link/dialogue.h"

#include <gtest/gtest.h>

#include "link/scripted_peer.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using test::Answer;
using test::FakeClock;
using test::FakeComm;
using test::Lines;
using test::RecordingUi;
using test::Script;

const char* const kRefused = "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!";
const char* const kModemRefused = "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";

const Answer kReady = {{"A", 0.01}};

std::string WithCr(std::string s) {
  return s + '\r';
}

// One window's side of a line: its port control with a scripted peer, its SerialPort, traffic box
// and dialogue. A test of many cases makes one for each case, so no case sees another's state.
struct DialogueRig {
  // Only the last two members need initialisers here. The ones they use, datanz, ui and port, are
  // declared earlier and so already exist.
  explicit DialogueRig(DialogueOptions options = {})
      : log(datanz, ui, options.peer), dialogue(port, log, ui, options) {}

  int Count(const char* what) const {
    int n = 0;
    for (const auto& e : comm.events) {
      n += e.what == what;
    }
    return n;
  }

  FakeClock clock;
  FakeComm comm{clock};
  RecordingUi ui{clock};
  Settings settings;
  SerialPort port{comm, settings, clock, ui};
  TextBox datanz;
  TrafficLog log;
  Dialogue dialogue;
};

class DialogueFixture : public ::testing::Test, protected DialogueRig {
 protected:
  explicit DialogueFixture(DialogueOptions options = {}) : DialogueRig(options) {}
};

using DialogueTest = DialogueFixture;

struct ExchangeCase {
  const char* name;
  std::string request;
  // False: the first frame completes the reply. True: frames are collected until one that is "E"
  // and CR.
  bool multi_frame;
  // The delays of an answer count from its write. An empty answer is silence, and so is a write
  // beyond the end of the script.
  std::deque<Answer> script;  // one answer per write of the PC
  std::vector<std::string> lines;
  std::string data;
  ExchangeOutcome outcome;
  std::vector<std::string> writes;
};

const std::string kS = "PC -> KV  S";
const std::string kReadyLine = "PC <- KV  A";
const std::string kAck = "PC -> KV  A";
const std::string kNak = "PC -> KV  N";
const std::string kNotYet = "PC <- KV  N";

// Up to three calls are made, a second each, and only silence leads to another: "AK" or "X" is
// refused at once. After the request, characters or an "N" start the wait of one second anew. Thus
// "N" at 0.9, 1.8 and 2.7 s leaves time until 3.7 s and the frame at 3.6 s is taken, while "N" at
// 0.5 s allows until 1.5 s and the frame at 1.52 s comes too late.
TEST_F(DialogueTest, ExchangesFollowTheStateTable) {
  // An "N" where a frame would begin is taken out of the reply, even with more in the same read:
  // "NX" and CR gives the data "X" and CR. "R" ends the exchange with what came so far and sends
  // nothing more. Silence before a frame has begun is refused, though earlier frames are still
  // returned; once characters are there, the gap closes the frame and it counts as data.
  const ExchangeCase cases[] = {
      {"no device: three calls, then N",
       "T",
       false,
       {},
       {kS, kS, kS, kNak},
       "",
       ExchangeOutcome::kRefused,
       {"S", "S", "S", "N"}},
      {"ready only at the third call",
       "T",
       false,
       {{}, {}, kReady, {{WithCr("12:00"), 0.05}}},
       {kS, kS, kS, kReadyLine, "PC -> KV  T", "PC <- KV  12:00<CR>", kAck},
       WithCr("12:00"),
       ExchangeOutcome::kAcknowledged,
       {"S", "S", "S", "T", "A"}},
      {"A and K together are a wrong answer",
       "T",
       false,
       {{{"AK", 0.01}}},
       {kS, "PC <- KV  AK", kNak},
       "",
       ExchangeOutcome::kRefused,
       {"S", "N"}},
      {"a wrong answer at the first call ends the calls",
       "T",
       false,
       {{{"X", 0.01}}},
       {kS, "PC <- KV  X", kNak},
       "",
       ExchangeOutcome::kRefused,
       {"S", "N"}},
      {"multi-frame reply closed by E",
       "P",
       true,
       {kReady, {{WithCr("D1"), 0.05}, {WithCr("D2"), 0.3}, {WithCr("E"), 0.6}}},
       {kS, kReadyLine, "PC -> KV  P", "PC <- KV  D1<CR>", "PC <- KV  D2<CR>", "PC <- KV  E<CR>",
        kAck},
       WithCr("D1") + WithCr("D2") + WithCr("E"),
       ExchangeOutcome::kAcknowledged,
       {"S", "P", "A"}},
      {"single-frame request, two frames: the second stays unread",
       WithCr("J    12345678: 0017"),
       false,
       {kReady, {{WithCr("F1") + WithCr("F2"), 0.05}}},
       {kS, kReadyLine, "PC -> KV  J    12345678: 0017<CR>", "PC <- KV  F1<CR>", kAck},
       WithCr("F1"),
       ExchangeOutcome::kAcknowledged,
       {"S", WithCr("J    12345678: 0017"), "A"}},
      {"N three times, each a further second, then the frame",
       "T",
       false,
       {kReady, {{"N", 0.9}, {"N", 1.8}, {"N", 2.7}, {WithCr("F"), 3.6}}},
       {kS, kReadyLine, "PC -> KV  T", kNotYet, kNotYet, kNotYet, "PC <- KV  F<CR>", kAck},
       WithCr("F"),
       ExchangeOutcome::kAcknowledged,
       {"S", "T", "A"}},
      {"N interleaved between frames",
       "P",
       true,
       {kReady, {{WithCr("D1"), 0.05}, {"N", 0.5}, {WithCr("E"), 1.2}}},
       {kS, kReadyLine, "PC -> KV  P", "PC <- KV  D1<CR>", kNotYet, "PC <- KV  E<CR>", kAck},
       WithCr("D1") + WithCr("E"),
       ExchangeOutcome::kAcknowledged,
       {"S", "P", "A"}},
      {"N more than a second before the frame",
       "T",
       false,
       {kReady, {{"N", 0.5}, {WithCr("F"), 1.52}}},
       {kS, kReadyLine, "PC -> KV  T", kNotYet, kNak},
       "",
       ExchangeOutcome::kRefused,
       {"S", "T", "N"}},
      {"a frame beginning with N is split after it",
       "T",
       false,
       {kReady, {{WithCr("NX"), 0.05}}},
       {kS, kReadyLine, "PC -> KV  T", kNotYet, "PC <- KV  X<CR>", kAck},
       WithCr("X"),
       ExchangeOutcome::kAcknowledged,
       {"S", "T", "A"}},
      {"R after one frame ends quietly",
       "P",
       true,
       {kReady, {{WithCr("D1"), 0.05}, {"R", 0.1}}},
       {kS, kReadyLine, "PC -> KV  P", "PC <- KV  D1<CR>", "PC <- KV  R"},
       WithCr("D1"),
       ExchangeOutcome::kEndedByDevice,
       {"S", "P"}},
      {"silence after two of several frames",
       "P",
       true,
       {kReady, {{WithCr("D1"), 0.05}, {WithCr("D2"), 0.1}}},
       {kS, kReadyLine, "PC -> KV  P", "PC <- KV  D1<CR>", "PC <- KV  D2<CR>", kNak},
       WithCr("D1") + WithCr("D2"),
       ExchangeOutcome::kRefused,
       {"S", "P", "N"}},
      {"silence after the request",
       "T",
       false,
       {kReady},
       {kS, kReadyLine, "PC -> KV  T", kNak},
       "",
       ExchangeOutcome::kRefused,
       {"S", "T", "N"}},
      {"characters less than a second apart make one frame",
       "T",
       false,
       {kReady, {{"1", 0.9}, {"2", 1.8}, {"\r", 2.7}}},
       {kS, kReadyLine, "PC -> KV  T", "PC <- KV  12<CR>", kAck},
       WithCr("12"),
       ExchangeOutcome::kAcknowledged,
       {"S", "T", "A"}},
      {"a frame cut off by a gap is data all the same",
       "T",
       false,
       {kReady, {{"123", 0.05}}},
       {kS, kReadyLine, "PC -> KV  T", "PC <- KV  123", kAck},
       "123",
       ExchangeOutcome::kAcknowledged,
       {"S", "T", "A"}},
  };
  for (const ExchangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueRig r;
    Script(r.comm, c.script);

    const ExchangeResult result = r.dialogue.Exchange(c.request, c.multi_frame);

    EXPECT_EQ(Lines(r.datanz.text), c.lines);
    EXPECT_EQ(result.data, c.data);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(r.comm.Writes(), c.writes);
    const bool refused = c.outcome == ExchangeOutcome::kRefused;
    EXPECT_EQ(r.ui.messages,
              refused ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
    EXPECT_FALSE(r.comm.IsOpen());
    ASSERT_FALSE(r.comm.events.empty());
    // The settings go to the port before it is opened, and closing comes last in each of these
    // outcomes.
    EXPECT_EQ(r.comm.events.front().what, "settings");
    EXPECT_EQ(r.comm.events.back().what, "close");
  }
}

TEST_F(DialogueTest, NoDeviceGivesUpAfterThreeSeconds) {
  settings.BaudRate = "4800";
  settings.Parity = "E";
  const ExchangeResult result = dialogue.Exchange("P", true);
  EXPECT_EQ(result.data, "");
  EXPECT_EQ(datanz.text, "PC -> KV  S\r\nPC -> KV  S\r\nPC -> KV  S\r\nPC -> KV  N");
  // Nothing is scripted, so each of the three calls waits its full second: 3 * 1 = 3.0 s.
  EXPECT_GE(clock.Now(), 3.0);
  EXPECT_LT(clock.Now(), 3.05);
  // The port was opened with the record's line.
  EXPECT_EQ(comm.events.front().data, "4800,E,7,1");
  EXPECT_EQ(Count("open"), 1);
}

TEST_F(DialogueTest, WhatAnEarlierExchangeLeftUnreadIsDropped) {
  // Answers to S, T, A of the first exchange, then to S, T of the second.
  Script(comm, {kReady, {{WithCr("F1") + WithCr("F2"), 0.05}}, {}, kReady, {{WithCr("G"), 0.05}}});
  EXPECT_EQ(dialogue.Exchange("T", false).data, WithCr("F1"));
  // A single-frame exchange leaves the second frame in the receive buffer. Were it still there at
  // the next request, it would be returned in place of "G".
  EXPECT_EQ(port.ReceiveBuffer(), WithCr("F2"));
  EXPECT_EQ(dialogue.Exchange("T", false).data, WithCr("G"));
  EXPECT_EQ(port.ReceiveBuffer(), "");
}

// With the option set, the box is cleared at the start of an exchange; without it the new lines
// are added below the old text.
TEST_F(DialogueTest, LogIsKeptUnlessTheWindowClearsItAtStart) {
  datanz.text = "alt";
  Script(comm, {kReady, {{WithCr("F"), 0.05}}});
  dialogue.Exchange("T", false);
  EXPECT_EQ(Lines(datanz.text).front(), "alt");

  TextBox box;
  box.text = "alt";
  TrafficLog power_log(box, ui);
  // Shares the port with the fixture's dialogue, which works because an exchange closes the port
  // when it is done.
  Dialogue power(port, power_log, ui, DialogueOptions{Peer::kKelvane, true});
  Script(comm, {kReady, {{WithCr("F"), 0.05}}});
  power.Exchange(WithCr(">\xFF"), false);
  EXPECT_EQ(Lines(box.text).front(), "PC -> KV  S");
  // Index 2 is the request, after "S" and "A". The box holds UTF-8, so the single byte FF sent to
  // the device appears as the two bytes C3 BF, the character U+00FF.
  EXPECT_EQ(Lines(box.text)[2], "PC -> KV  >\xC3\xBF<CR>");
}

TEST_F(DialogueTest, PortFailureAtOpening) {
  settings.ComPort = "3";
  comm.open_failures = 1;
  const ExchangeResult result = dialogue.Exchange("T", false);
  EXPECT_EQ(result.outcome, ExchangeOutcome::kPortError);
  EXPECT_EQ(result.data, "");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"COM3: lässt sich nicht öffnen!"});
  EXPECT_EQ(datanz.text, "");
  EXPECT_TRUE(comm.Writes().empty());
  EXPECT_FALSE(comm.IsOpen());
}

// Unlike a refusal, which returns the frames received, a port failure returns no data, even when
// the reply was complete and only the acknowledgement failed. No "N" is tried afterwards.
TEST_F(DialogueTest, PortFailureMidExchangeDropsTheDataCollected) {
  struct Case {
    const char* name;
    // Counted from 0, so 1 is the "P" and 2 the "A". The write that fails is still recorded and
    // ends the expected list.
    int fail_write_at;       // -1: none
    bool fail_after_frames;  // reads fail once two frames are in the log
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {"the request cannot be sent", 1, false, {"S", "P"}},
      {"the acknowledgement cannot be sent", 2, false, {"S", "P", "A"}},
      {"the line drops after two frames", -1, true, {"S", "P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueRig r;
    const std::string frames = WithCr("D1") + WithCr("D2");
    if (c.fail_after_frames) {
      // Without the "E" frame the exchange is still waiting for more when the reads begin to fail.
      Script(r.comm, {kReady, {{frames, 0.05}}});
      // Runs while the exchange waits. Five log lines are S, A, P, D1 and D2, so the failure
      // starts after both frames have been taken.
      r.ui.on_yield = [&] { r.comm.fail_reads = Lines(r.datanz.text).size() >= 5; };
    } else {
      Script(r.comm, {kReady, {{frames + WithCr("E"), 0.05}}});
    }
    r.comm.fail_write_at = c.fail_write_at;

    const ExchangeResult result = r.dialogue.Exchange("P", true);

    EXPECT_EQ(result.outcome, ExchangeOutcome::kPortError);
    EXPECT_EQ(result.data, "");
    EXPECT_EQ(r.ui.messages, std::vector<std::string>{"COM1: lässt sich nicht öffnen!"});
    EXPECT_EQ(r.comm.Writes(), c.writes);
    EXPECT_FALSE(r.comm.IsOpen());
  }
}

class ModemDialogueTest : public DialogueFixture {
 protected:
  ModemDialogueTest() : DialogueFixture(DialogueOptions{Peer::kModem, false}) {
    port.OpenPort();  // the modem window opens it when it loads
    // Marks the end of the opening, so that PortHandling sees just what came after it.
    opened_events = comm.events.size();
  }
  // Port events during the exchange other than writes.
  std::vector<std::string> PortHandling() const {
    std::vector<std::string> out;
    for (std::size_t i = opened_events; i < comm.events.size(); ++i) {
      if (comm.events[i].what != "write") {
        out.push_back(comm.events[i].what);
      }
    }
    return out;
  }
  std::size_t opened_events = 0;
};

// The modem's answer is one read, taken whole: "AB" and CR stay together, and "NR" ends the
// exchange with an empty result. A lone "N" allows a further second, so "A" at 1.3 s is in time
// after "N" at 0.5 s. Neither "A" nor "N" is sent after the answer, nor after silence.
TEST_F(ModemDialogueTest, OneAnswerNoAcknowledgementPortLeftOpen) {
  const std::string clock_message = WithCr("*012 181226 0930");
  struct Case {
    const char* name;
    std::deque<Answer> script;
    std::vector<std::string> lines;  // after the request line
    std::string data;
    ExchangeOutcome outcome;
    bool message;
  };
  const Case cases[] = {
      {"accepted",
       {kReady, {{"A", 0.05}}},
       {"PC <- Modem  A"},
       "A",
       ExchangeOutcome::kAcknowledged,
       false},
      {"N, then the answer",
       {kReady, {{"N", 0.5}, {"A", 1.3}}},
       {"PC <- Modem  N", "PC <- Modem  A"},
       "A",
       ExchangeOutcome::kAcknowledged,
       false},
      {"R gives an empty result",
       {kReady, {{"R", 0.05}}},
       {"PC <- Modem  R"},
       "",
       ExchangeOutcome::kEndedByDevice,
       false},
      {"NR in one read gives an empty result",
       {kReady, {{"NR", 0.05}}},
       {"PC <- Modem  NR"},
       "",
       ExchangeOutcome::kEndedByDevice,
       false},
      {"N, then R",
       {kReady, {{"N", 0.05}, {"R", 0.5}}},
       {"PC <- Modem  N", "PC <- Modem  R"},
       "",
       ExchangeOutcome::kEndedByDevice,
       false},
      {"the answer is one read, whatever it holds",
       {kReady, {{"AB\r", 0.05}, {"CD", 0.5}}},
       {"PC <- Modem  AB<CR>"},
       "AB\r",
       ExchangeOutcome::kAcknowledged,
       false},
      {"silence after the message: only the box",
       {kReady},
       {},
       "",
       ExchangeOutcome::kRefused,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clearing option is false, yet the old text must go: a modem exchange clears the box all
    // the same.
    DialogueRig r(DialogueOptions{Peer::kModem, false});
    r.port.OpenPort();
    const std::size_t before = r.comm.events.size();
    // The exchange must leave this text alone: it neither empties the port's receive buffer nor
    // reads into it.
    r.port.ReceiveBuffer() = "frei";
    r.datanz.text = "vorige Nachricht";
    Script(r.comm, c.script);

    const ExchangeResult result = r.dialogue.Exchange(clock_message, false);

    std::vector<std::string> lines = {"PC -> Modem  S", "PC <- Modem  A",
                                      "PC -> Modem  *012 181226 0930<CR>"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Lines(r.datanz.text), lines);  // cleared at the start
    EXPECT_EQ(result.data, c.data);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(r.comm.Writes(), (std::vector<std::string>{"S", clock_message}));
    EXPECT_EQ(r.ui.messages,
              c.message ? std::vector<std::string>{kModemRefused} : std::vector<std::string>{});
    EXPECT_TRUE(r.comm.IsOpen());
    EXPECT_EQ(r.comm.events.size(), before + 2);  // the two writes, nothing else
    EXPECT_EQ(r.port.ReceiveBuffer(), "frei");
  }
}

// Unanswered calls do end with an "N", unlike an unanswered message. The calls run as with a
// Kelvane, but the port is neither opened nor closed.
TEST_F(ModemDialogueTest, NoAnswerToTheCalls) {
  const ExchangeResult result = dialogue.Exchange("#x\r", false);
  EXPECT_EQ(Lines(datanz.text), (std::vector<std::string>{"PC -> Modem  S", "PC -> Modem  S",
                                                          "PC -> Modem  S", "PC -> Modem  N"}));
  EXPECT_EQ(result.data, "");
  EXPECT_EQ(result.outcome, ExchangeOutcome::kRefused);
  EXPECT_EQ(ui.messages, std::vector<std::string>{kModemRefused});
  EXPECT_EQ(comm.Writes(), (std::vector<std::string>{"S", "S", "S", "N"}));
  EXPECT_TRUE(PortHandling().empty());
  EXPECT_TRUE(comm.IsOpen());
}

TEST_F(ModemDialogueTest, PortFailureLeavesThePortAsItWas) {
  Script(comm, {kReady});
  // The call is write 0 and succeeds; the message is write 1 and fails. The exchange did not open
  // the port, so it must not close it.
  comm.fail_write_at = 1;
  const ExchangeResult result = dialogue.Exchange("#x\r", false);
  EXPECT_EQ(result.outcome, ExchangeOutcome::kPortError);
  EXPECT_EQ(result.data, "");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"COM1: lässt sich nicht öffnen!"});
  EXPECT_TRUE(PortHandling().empty());
  EXPECT_TRUE(comm.IsOpen());
}

TEST_F(ModemDialogueTest, AClosedPortIsAPortFailure) {
  port.ClosePort();
  // Moved past the closing just made, or PortHandling would count it as the exchange's own.
  opened_events = comm.events.size();
  const ExchangeResult result = dialogue.Exchange("#x\r", false);
  EXPECT_EQ(result.outcome, ExchangeOutcome::kPortError);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"COM1: lässt sich nicht öffnen!"});
  EXPECT_TRUE(PortHandling().empty());  // the modem variant never opens the port itself
}

}  // namespace
}  // namespace kv
