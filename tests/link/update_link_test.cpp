/*
 * Runs the update line's block exchange and the switch-over to it against a scripted port in
 * virtual time, checking bytes, order, durations and whether the port stays open. A block is
 * announced with "S", and its frame goes out only after exactly "A" comes back; the next read is
 * the reply. UpdatePeer plays the device by hooking into the fake port's write callback, and tests
 * alter its tables or wrap the callback to provoke failures. Sending needs an open port, so tests
 * open it first unless opening is itself under test.
 */
#include "link/update_link.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "link/line_settings.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"

namespace kv {
namespace {

using test::FakeClock;
using test::FakeComm;
using test::FakePump;
using Strings = std::vector<std::string>;

// A wait ends when data is due or at its deadline, give or take its shortest sleeps.
constexpr double kSlack = 1e-3;

// Bytes given as numbers, because a string literal holding 0x00 would be cut off there when turned
// into a string.
Bytes Hex(std::initializer_list<unsigned> values) {
  Bytes out;
  for (const unsigned v : values) {
    out.push_back(Char(v));
  }
  return out;
}

Bytes Data256() {
  Bytes data;
  for (unsigned i = 0; i < 256; ++i) {
    // As 7 is odd, the 256 values are all different: 3, 10, 17 and so on, wrapping at i = 37,
    // where 262 becomes 6. A lost or shifted byte therefore shows.
    data.push_back(Char((i * 7 + 3) & 0xFF));
  }
  return data;
}

TEST(BlockFrameTest, WorkedHeaderBytes) {
  // The last header byte brings the sum to a multiple of 256: 0x56 + 0x13 + 0x58 = 0xC1, and 0x100
  // - 0xC1 = 0x3F.
  EXPECT_EQ(BlockFrame('V', 0), Hex({0x56, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x3F}));
  EXPECT_EQ(BlockFrame('X', 0), Hex({0x58, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x3D}));
  EXPECT_EQ(BlockFrame('L', 0), Hex({0x4C, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49}));
  const Bytes data = Data256();
  // 256 data bytes carry 0 in the length byte.
  EXPECT_EQ(BlockFrame('P', 0x1200, data),
            Hex({0x50, 0x13, 0x58, 0x00, 0x12, 0x00, 0x00, 0x33}) + data);
}

TEST(BlockFrameTest, HeaderAddsUpToZeroForEveryAddressAndLength) {
  const Bytes data = Data256();
  for (const unsigned address : {0x0000u, 0x00FFu, 0x8000u, 0xBF00u, 0xFFFFu}) {
    // Lengths 0 and 256 both put 0 in the length byte, so only the frame's size tells them apart.
    for (const std::size_t length : {0u, 1u, 17u, 255u, 256u}) {
      const Bytes frame = BlockFrame('P', static_cast<std::uint16_t>(address),
                                     std::string_view(data).substr(0, length));
      ASSERT_EQ(frame.size(), kBlockHeaderSize + length);
      EXPECT_EQ(Byte(frame[4]), address >> 8u);
      EXPECT_EQ(Byte(frame[5]), address & 0xFFu);
      EXPECT_EQ(Byte(frame[6]), length % 256);
      unsigned sum = 0;
      for (std::size_t i = 0; i < kBlockHeaderSize; ++i) {
        sum += Byte(frame[i]);
      }
      EXPECT_EQ(sum % 256, 0u) << address << " " << length;
      EXPECT_EQ(frame.substr(kBlockHeaderSize), data.substr(0, length));
    }
  }
  // 257 is the first length that does not fit; its length byte would read 1, so it is refused
  // instead.
  EXPECT_THROW(BlockFrame('P', 0, Bytes(257, 'x')), std::length_error);
}

// A device on the update line: admits announcements with `admission` and answers frames by
// their letter. Each answer is (bytes, delay) pieces.
struct UpdatePeer {
  using Pieces = std::vector<std::pair<std::string, double>>;
  Pieces admission = {{"A", 0.004}};
  std::map<char, Pieces> replies;  // by block letter; a missing letter gets no reply
  Strings frames;                  // every frame received

  void Attach(FakeComm& comm) {
    // The tables are read at the time of each write, so a test can change them after attaching
    // without attaching again.
    comm.peer = [this](FakeComm& c, const std::string& written) {
      if (written == "S") {
        // Each delay counts from the write, not from the piece before it.
        for (const auto& [bytes, delay] : admission) {
          c.Deliver(bytes, delay);
        }
        return;
      }
      // Short writes such as the "N" that withdraws an announcement get no answer and are not
      // recorded as frames.
      if (written.size() < kBlockHeaderSize) {
        return;
      }
      frames.push_back(written);
      if (const auto it = replies.find(written[0]); it != replies.end()) {
        for (const auto& [bytes, delay] : it->second) {
          c.Deliver(bytes, delay);
        }
      }
    };
  }
};

class UpdateLinkTest : public ::testing::Test {
 protected:
  UpdateLinkTest() {
    // These settings describe the dialogue line, opened as "9600,E,7,1". The update line shares
    // only the port number and has its own fixed settings.
    settings.ComPort = "2";
    settings.BaudRate = "9600";
    settings.Parity = "E";
    peer.Attach(comm);
  }

  void OpenUpdateLine() {
    link.EnsureOpen();
    // Writes() is drawn from these events, so clearing them lets a test compare only what it sends
    // itself.
    comm.events.clear();
  }

  // The kinds of the recorded events, with the data of settings, open and write.
  Strings Trace() const {
    Strings out;
    for (const auto& e : comm.events) {
      out.push_back(e.what == "close" ? e.what : e.what + " " + e.data);
    }
    return out;
  }

  // Members are built in this order: the clock comes first because the port and the pump take it,
  // and the link last because it takes the others.
  FakeClock clock;
  FakeComm comm{clock};
  FakePump pump{clock};
  Settings settings;
  UpdatePeer peer;
  UpdateLink link{comm, settings, clock, pump};
};

TEST_F(UpdateLinkTest, AdmittedBlockIsSentInOneWriteAndItsReplyReturned) {
  OpenUpdateLine();
  peer.replies['P'] = {{"A", 0.2}};
  const Bytes data = Data256();
  EXPECT_EQ(link.SendBlock('P', 0x8100, data, 3.0), "A");
  EXPECT_EQ(comm.Writes(), (Strings{"S", BlockFrame('P', 0x8100, data)}));
  // 0.004 s for the admission plus 0.2 s for the reply, far below the 3 s allowed.
  ASSERT_EQ(peer.frames.size(), 1u);
  // The reply is taken as it arrives, not at the end of the time-out.
  EXPECT_NEAR(clock.Now(), 0.204, kSlack);
}

TEST_F(UpdateLinkTest, AnnouncementNotAdmittedWritesNAndSendsNoFrame) {
  const struct {
    const char* name;
    UpdatePeer::Pieces admission;
  } cases[] = {
      {"silent", {}},
      {"refused", {{"N", 0.01}}},
      {"A and CR", {{"A\r", 0.01}}},
      {"A and a second letter", {{"AA", 0.01}}},
      {"lower case", {{"a", 0.01}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    comm.events.clear();
    peer.frames.clear();
    OpenUpdateLine();
    peer.admission = c.admission;
    // A reply is ready on purpose: if a frame went out in spite of the failed admission, the
    // result would be "A" instead of empty.
    peer.replies['V'] = {{"A", 0.01}};
    const double start = clock.Now();
    EXPECT_EQ(link.SendBlock('V', 0, {}, 1.0), "");
    EXPECT_EQ(comm.Writes(), (Strings{"S", "N"}));
    EXPECT_TRUE(peer.frames.empty());
    if (c.admission.empty()) {
      EXPECT_NEAR(clock.Now() - start, 1.0, kSlack);
    }
  }
}

TEST_F(UpdateLinkTest, BytesBeforeTheAnnouncementAreDiscarded) {
  OpenUpdateLine();
  // A late "A" of an earlier block is waiting in the port when the next block is announced.
  comm.Deliver("A");
  // Makes the byte due before the announcement. If it were not discarded, it would pass for the
  // admission of a silent device and the frame would be sent.
  clock.Advance(0.01);
  peer.admission = {};
  EXPECT_EQ(link.SendBlock('W', 0, {}, 1.0), "");
  EXPECT_EQ(comm.Writes(), (Strings{"S", "N"}));

  // The same with a device that admits: the stale byte does not spoil the admission.
  comm.events.clear();
  // Left in place, these bytes would join the fresh "A" to "xAA" and the block would be refused.
  comm.Deliver("xA");
  clock.Advance(0.01);
  peer.admission = {{"A", 0.004}};
  peer.replies['W'] = {{"A", 0.004}};
  EXPECT_EQ(link.SendBlock('W', 0, {}, 1.0), "A");
  EXPECT_EQ(comm.Writes(), (Strings{"S", BlockFrame('W', 0)}));
}

TEST_F(UpdateLinkTest, ReplyIsTheContentOfOneRead) {
  const struct {
    const char* name;
    UpdatePeer::Pieces reply;
    double timeout;
    Bytes expected;
    double ends_at;  // after the frame went out
  } cases[] = {
      {"refused", {{"N", 0.01}}, 1.0, "N", 0.01},
      {"A and more in one read", {{"A\r", 0.01}}, 1.0, "A\r", 0.01},
      {"a second read is not collected", {{"A", 0.01}, {"B", 0.5}}, 1.0, "A", 0.01},
      {"nothing within the time-out", {}, 3.0, "", 3.0},
      {"too late", {{"A", 3.5}}, 3.0, "", 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing drops bytes still on their way, such as the "B" due at 0.5 s, which would otherwise
    // reach the next case.
    comm.Close();
    OpenUpdateLine();
    peer.replies['P'] = c.reply;
    Bytes reply = "unset";
    double frame_time = -1.0;
    // The wrapper copies the current peer before replacing it and passes each write on. It notes
    // when the frame went out, so the time for the admission is not counted.
    comm.peer = [&, inner = comm.peer](FakeComm& fc, const std::string& written) {
      if (written.size() >= kBlockHeaderSize) {
        frame_time = clock.Now();
      }
      inner(fc, written);
    };
    reply = link.SendBlock('P', 0, "abc", c.timeout);
    EXPECT_EQ(reply, c.expected);
    EXPECT_NEAR(clock.Now() - frame_time, c.ends_at, kSlack);
    // Removes the wrapper, which refers to variables of this round and would otherwise be wrapped
    // again in the next.
    peer.Attach(comm);
  }
}

TEST_F(UpdateLinkTest, PortFailuresGiveAnEmptyReplyAndNoError) {
  // Not open.
  EXPECT_EQ(link.SendBlock('V', 0, {}, 1.0), "");
  EXPECT_EQ(link.ReceiveReply(1.0), "");
  // The line drops while the reply is awaited.
  OpenUpdateLine();
  peer.replies['V'] = {{"A", 0.01}};
  comm.peer = [&, inner = comm.peer](FakeComm& fc, const std::string& written) {
    inner(fc, written);
    // Reads fail only from the frame onwards, so the admission still succeeds and it is the wait
    // for the reply that breaks.
    if (written.size() >= kBlockHeaderSize) {
      fc.fail_reads = true;
    }
  };
  EXPECT_EQ(link.SendBlock('V', 0, {}, 1.0), "");
  // A write that fails.
  comm.fail_reads = false;
  // Attaching again also removes the wrapper that would switch the read failure back on.
  peer.Attach(comm);
  // The number of writes so far is the index of the next one, so the announcement itself fails.
  comm.fail_write_at = static_cast<int>(comm.Writes().size());
  EXPECT_EQ(link.SendBlock('V', 0, {}, 1.0), "");
}

TEST_F(UpdateLinkTest, ReceiveReplyWaitsItsOwnTimeOut) {
  OpenUpdateLine();
  EXPECT_EQ(link.ReceiveReply(30.0), "");
  EXPECT_NEAR(clock.Now(), 30.0, kSlack);
  // The delay counts from now, so the byte arrives at 30 + 7.5 = 37.5 s and ends the wait there.
  comm.Deliver("A", 7.5);
  EXPECT_EQ(link.ReceiveReply(30.0), "A");
  EXPECT_NEAR(clock.Now(), 37.5, kSlack);
}

TEST_F(UpdateLinkTest, ProbeFindsADeviceOnTheUpdateLineAndKeepsThePortOpen) {
  peer.replies['V'] = {{"A", 0.01}};
  std::size_t events_when_opened = 0;
  EXPECT_TRUE(link.ProbeUpdateMode([&] {
    EXPECT_TRUE(comm.IsOpen());
    events_when_opened = comm.events.size();
  }));
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(comm.settings(), "19200,n,8,1");
  EXPECT_EQ(comm.port(), 2);
  EXPECT_EQ(Trace(), (Strings{"settings 19200,n,8,1", "port 2", "open 19200,n,8,1", "write S",
                              "write " + BlockFrame('V', 0)}));
  // The caller's mark comes between opening and the announcement.
  EXPECT_EQ(events_when_opened, 3u);
}

TEST_F(UpdateLinkTest, ProbeClosesThePortWhenTheDeviceDoesNotAnswer) {
  for (const UpdatePeer::Pieces& reply :
       {UpdatePeer::Pieces{}, UpdatePeer::Pieces{{"N", 0.01}}, UpdatePeer::Pieces{{"AA", 0.01}}}) {
    // The admission stays at its default "A", so the reply to the frame alone decides. Silence, a
    // refusal and a doubled letter all count as no.
    peer.replies['V'] = reply;
    EXPECT_FALSE(link.ProbeUpdateMode());
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.events.back().what, "close");
  }
  // A port that cannot be opened throws instead of returning false, so the caller can tell it from
  // a device that does not answer.
  comm.open_failures = 1;
  EXPECT_THROW(link.ProbeUpdateMode(), PortError);
}

TEST_F(UpdateLinkTest, RequestGoesOutOnTheDialogueLineBeforeThePortReopens) {
  bool requested = false;
  comm.peer = [&](FakeComm& c, const std::string& written) {
    // True only if the request arrives while the port still has the dialogue settings. Sent after
    // the reopening it would leave this false, and no acknowledgement would follow.
    requested = written == kUpdateRequest && c.settings() == "9600,E,7,1";
  };
  std::vector<std::pair<SwitchStage, std::size_t>> stages;
  EXPECT_TRUE(link.RequestUpdateMode([&](SwitchStage stage) {
    stages.emplace_back(stage, comm.events.size());
    // The device answers on the new line (the port forgets what came before it opened).
    if (stage == SwitchStage::kUpdateLineOpen && requested) {
      comm.Deliver(std::string(kUpdateAcknowledge), 0.3);
    }
  }));
  EXPECT_EQ(Trace(),
            (Strings{"settings 9600,E,7,1", "port 2", "open 9600,E,7,1", "write S@UPDATEREQ\r",
                     "close", "settings 19200,n,8,1", "port 2", "open 19200,n,8,1"}));
  EXPECT_TRUE(comm.IsOpen());
  ASSERT_EQ(stages.size(), 2u);
  // Three events for the first opening, the request, the close and three for the second opening
  // make eight, so the stage is reported once the new line is open.
  EXPECT_EQ(stages[0], std::make_pair(SwitchStage::kUpdateLineOpen, std::size_t{8}));
  EXPECT_EQ(stages[1].first, SwitchStage::kAnswerTaken);
  EXPECT_NEAR(clock.Now(), 0.3, kSlack);
}

TEST_F(UpdateLinkTest, AcknowledgementMustBeExact) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, double>> answer;
    bool yes;
    double ends_at;
  } cases[] = {
      {"in two pieces", {{"@UPDATE", 0.1}, {"ACK\r", 0.2}}, true, 0.2},
      {"without CR waits the full time", {{"@UPDATEACK", 0.1}}, false, 5.0},
      {"nothing", {}, false, 5.0},
      {"a byte in front", {{"x@UPDATEACK\r", 0.1}}, false, 0.1},
      {"a byte behind in the same read", {{"@UPDATEACK\rx", 0.1}}, false, 5.0},
      {"CR arrives too late", {{"@UPDATEACK", 0.1}, {"\r", 5.2}}, false, 5.0},
      {"another text", {{"N\r", 0.1}}, false, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a closed port, so the request opens the dialogue line anew and nothing
    // from the case before is left to read.
    link.ClosePort();
    // No device reacts to writes here; the answers come only from the stage callback, once the new
    // line is open.
    comm.peer = {};
    const double start = clock.Now();
    int calls = 0;
    EXPECT_EQ(link.RequestUpdateMode([&](SwitchStage stage) {
      ++calls;
      if (stage == SwitchStage::kUpdateLineOpen) {
        for (const auto& [bytes, delay] : c.answer) {
          comm.Deliver(bytes, delay);
        }
      }
    }),
              c.yes);
    // Both stages are reported even when the answer is wrong or missing.
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(clock.Now() - start, c.ends_at, kSlack);
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.settings(), "19200,n,8,1");
  }
}

TEST_F(UpdateLinkTest, RequestFailuresAreThrownToTheProcedure) {
  comm.open_failures = 1;
  EXPECT_THROW(link.RequestUpdateMode(), PortError);
  // The single opening failure is used up, so this second attempt opens the port and fails at its
  // first write, the request.
  comm.fail_write_at = static_cast<int>(comm.Writes().size());
  EXPECT_THROW(link.RequestUpdateMode(), PortError);
}

TEST_F(UpdateLinkTest, EnsureOpenReopensWithTheSettingsLastApplied) {
  peer.replies['V'] = {{"A", 0.01}};
  // The probe is what applies the update line's settings; reopening below relies on them.
  ASSERT_TRUE(link.ProbeUpdateMode());
  link.ClosePort();
  settings.BaudRate = "2400";  // the dialogue line plays no part here
  link.EnsureOpen();
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(comm.events.back().what, "open");
  EXPECT_EQ(comm.events.back().data, "19200,n,8,1");
  // An unchanged event count shows that the second call neither closes the port nor applies its
  // settings again.
  const std::size_t events = comm.events.size();
  link.EnsureOpen();  // already open: nothing happens
  EXPECT_EQ(comm.events.size(), events);
}

}  // namespace
}  // namespace kv
