// The simulated Kelvane in update mode, alone in virtual time: the switch-over, the block
// receiver, table uploads, program updates and the fault script on blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "link/line_settings.h"
#include "sim/sim_device.h"
#include "sim/sim_line.h"

namespace kv {
namespace {

using test::DeviceOn;
using test::Pseudo;
using test::SimLine;
using test::WithChecksum;
using test::WithFaults;

Bytes Hex(std::initializer_list<unsigned> values) {
  Bytes out;
  for (const unsigned v : values) {
    out += Char(v);
  }
  return out;
}

Bytes Page(const Bytes& memory, std::size_t k) {
  return memory.substr(256 * k, 256);
}

// --- The switch-over ---

TEST(SimUpdateSwitch, AcknowledgedOnTheUpdateLineFromEveryDialogueLine) {
  for (const int baud : {2400, 4800, 9600, 19200}) {
    for (const char parity : {'E', 'O'}) {
      const std::string settings = DialogueLineSettings(std::to_string(baud), {&parity, 1});
      SCOPED_TRACE(settings);
      SimLine line(DeviceOn(baud, parity));
      // The call's "A" is held back: the acknowledgement comes alone.
      EXPECT_EQ(line.SwitchOver(settings), "@UPDATEACK\r");
      EXPECT_EQ(line.device.units(), (std::vector<Bytes>{"S", "@UPDATEREQ\r"}));
      EXPECT_EQ(line.Block('V').admission, "A");
      // The dialogue line is silent now.
      line.port.Close();
      line.Open(settings);
      EXPECT_EQ(line.Talk("S"), "");
    }
  }
}

// A pty shows the PC's update line at 19200 as that of a device listening at 19200 even parity;
// the device still waits for the request.
TEST(SimUpdateSwitch, NeverFromTheLineSettingsAlone) {
  for (const LineSight sight : {LineSight::kFull, LineSight::kBaudAndOdd}) {
    test::FakeClock clock;
    SimDevice device(DeviceOn(19200, 'E'), sight);
    SimPort port(device, clock);
    port.SetSettings(kUpdateLineSettings);
    port.Open();
    port.Write("S");
    clock.Advance(0.01);
    port.Write(SimLine::Frame('V', 0, {}));
    clock.Advance(1.0);
    const Bytes heard = port.ReadAll();
    // At most the dialogue answer to a call; never the update mode's.
    EXPECT_TRUE(heard == "" || heard == "AR") << heard;
    port.SetSettings("19200,E,7,1");
    port.Write("S");
    clock.Advance(0.01);
    EXPECT_EQ(port.ReadAll(), "A");
  }
}

// A reply fault at the request goes out where the acknowledgement would have.
TEST(SimUpdateSwitch, FaultsAtTheRequest) {
  struct Case {
    const char* name;
    const char* ack;
  };
  for (const Case& c : {Case{"sim:KV3?garbage=2:@UPDATEACK", "@UPDATEACK"},
                        Case{"sim:KV3?extra=2:X", "@UPDATEACK\rX"}, Case{"sim:KV3?refuse=2", "N"},
                        Case{"sim:KV3?silent=2", ""}, Case{"sim:KV3?silent=1", ""}}) {
    SCOPED_TRACE(c.name);
    SimLine line(WithFaults(c.name));
    line.port.SetSettings("9600,E,7,1");
    line.port.Open();
    line.port.Write(Bytes("S@UPDATEREQ") + kCR);
    line.port.Close();
    line.port.SetSettings(kUpdateLineSettings);
    line.port.Open();
    Bytes all;
    for (const auto& arrival : line.Listen(5.0, 0.01)) {
      all += arrival.bytes;
    }
    EXPECT_EQ(all, c.ack);
  }
}

TEST(SimUpdateSwitch, OtherRequestsWithTheAtSignAreRefused) {
  SimLine line(DeviceOn(9600, 'E'));
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S@UPDATE\r"), "R");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
}

TEST(SimUpdateSwitch, BlockXLeavesUpdateMode) {
  SimLine line(DeviceOn(4800, 'O'));
  ASSERT_EQ(line.SwitchOver("4800,O,7,1"), "@UPDATEACK\r");
  EXPECT_EQ(line.Reply('L', 0, {}, 3.0), "A");
  EXPECT_EQ(line.Reply('X'), "A");
  EXPECT_EQ(line.Block('V').admission, "");
  line.port.Close();
  line.Open("4800,O,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("K"), "KV 3 SW 3.40 27.05.08\r");
}

// --- The block receiver ---

// The header bytes as the update link gives them, sent raw.
TEST(SimUpdateReceiver, TakesTheWorkedHeaderBytes) {
  SimLine line(WithFaults("sim:KV3?mode=update"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  const Bytes v = Hex({0x56, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x3F});
  const Bytes x = Hex({0x58, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x3D});
  const Bytes l = Hex({0x4C, 0x13, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49});
  const Bytes p = Hex({0x50, 0x13, 0x58, 0x00, 0x12, 0x00, 0x00, 0x33});
  EXPECT_EQ(SimLine::Frame('V', 0, {}), v);
  const Bytes data = Pseudo(256, 7);
  EXPECT_EQ(SimLine::Frame('P', 0x1200, data), p + data);

  for (const Bytes& frame : {v, Bytes(SimLine::Frame('c', 0, {})), p + data, l, x}) {
    SCOPED_TRACE(frame.substr(0, 1));
    line.port.Write("S");
    EXPECT_EQ(line.FirstRead(1.0), "A");
    line.port.Write(frame);
    EXPECT_EQ(line.FirstRead(3.0), "A");
  }
  EXPECT_EQ(line.device.program_memory().substr(0x1200, 256), data);
  EXPECT_EQ(line.device.steps(), 10);
}

TEST(SimUpdateReceiver, UnsoundHeadersAreRefusedAndNothingIsStored) {
  const Bytes data = Pseudo(256, 3);
  Bytes wrong_check = SimLine::Frame('P', 0x0100, data);
  wrong_check[7] = Char(Byte(wrong_check[7]) + 1);
  // Right sum, wrong fixed byte.
  Bytes wrong_fixed = SimLine::Frame('P', 0x0100, data);
  wrong_fixed[1] = Char(0x14);
  wrong_fixed[7] = Char(Byte(wrong_fixed[7]) - 1);
  for (const Bytes& frame : {wrong_check, wrong_fixed}) {
    SimLine line(WithFaults("sim:KV3?mode=update"));
    line.port.SetSettings(kUpdateLineSettings);
    line.port.Open();
    ASSERT_EQ(line.Reply('c'), "A");
    line.port.Write("S");
    ASSERT_EQ(line.FirstRead(1.0), "A");
    line.port.Write(frame);
    EXPECT_EQ(line.FirstRead(3.0), "N");
    EXPECT_NE(line.device.program_memory().substr(0x0100, 256), data);
    // The receiver is in step again for the next block.
    EXPECT_EQ(line.Reply('P', 0x0100, data, 10.0), "A");
    EXPECT_EQ(line.device.program_memory().substr(0x0100, 256), data);
  }
}

// The PC's "N" after an admission it did not take withdraws the announcement; bytes outside a
// block and the withdrawal are no steps.
TEST(SimUpdateReceiver, WithdrawnAnnouncementsAndNoise) {
  SimLine line(WithFaults("sim:KV2?mode=update&extra=1"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  EXPECT_EQ(line.Block('V').admission, "AK");
  line.port.Write("xyz");
  EXPECT_EQ(line.Block('V').reply, "A");
  EXPECT_EQ(line.device.units(), (std::vector<Bytes>{"S", "S", SimLine::Frame('V', 0, {})}));
}

TEST(SimUpdateReceiver, AHalfReceivedBlockIsForgotten) {
  SimLine line(WithFaults("sim:KV3?mode=update"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  line.port.Write("S");
  ASSERT_EQ(line.FirstRead(1.0), "A");
  line.port.Write(SimLine::Frame('V', 0, {}).substr(0, 5));
  EXPECT_EQ(line.FirstRead(3.0), "");
  EXPECT_EQ(line.Reply('V'), "A");
}

// --- Table uploads ---

struct TableCase {
  SimModel model;
  char layout;  // the letter the model accepts
  unsigned base;
  unsigned start;  // checksum start value
};

const std::vector<TableCase> kTableCases = {
    {SimModel::kKv1, 'a', 0x8000, 1},
    {SimModel::kKv2, 'b', 0x8000, 1},
    {SimModel::kKv3, 'c', 0x0000, 2},
};

// The whole upload as the PC runs it on a device in dialogue mode: the probe on the update line
// finds nothing, the connection probe, the switch-over, "W", the layout choice, "2", 64 blocks,
// "W", "L", "X".
TEST(SimUpdateTables, UploadFromDialogueModeIntoTableMemory) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.layout);
    SimLine line(DeviceOn(9600, 'E', c.model));
    line.port.SetSettings(kUpdateLineSettings);
    line.port.Open();
    EXPECT_EQ(line.Block('V').admission, "");
    line.port.Close();
    line.Open("9600,E,7,1");
    ASSERT_EQ(line.Talk("S"), "A");
    ASSERT_EQ(line.Talk("K").substr(0, 3), "KV ");
    line.Talk("A");
    line.Talk("N");
    line.port.Close();
    ASSERT_EQ(line.SwitchOver("9600,E,7,1"), "@UPDATEACK\r");
    const Bytes w = line.Reply('W');
    EXPECT_TRUE(w == "N" || w == "A") << w;
    for (const char letter : {'a', 'b', 'c'}) {
      const Bytes reply = line.Reply(letter);
      EXPECT_EQ(reply, letter == c.layout ? "A" : "N") << letter;
      if (reply == "A") {
        break;
      }
    }
    const double before = line.clock.Now();
    EXPECT_EQ(line.Reply('2', 0, {}, 30.0), "A");
    // An erase takes its time.
    EXPECT_GE(line.clock.Now() - before, line.device.config().timing.erase);

    const Bytes image = WithChecksum(Pseudo(kSimTableMemorySize - 2, c.start), c.start);
    for (std::size_t k = 0; k < 64; ++k) {
      ASSERT_EQ(line.Reply('P', c.base + 256 * static_cast<unsigned>(k), Page(image, k), 3.0), "A")
          << k;
    }
    EXPECT_EQ(line.device.table_memory(), image);
    EXPECT_EQ(line.Reply('W'), "A");
    EXPECT_EQ(line.Reply('L', 0, {}, 3.0), "A");
    EXPECT_EQ(line.Reply('X'), "A");
  }
}

// "W" really sums the memory: the checksum of the other layout, or one byte off, is refused.
TEST(SimUpdateTables, ChecksumTestOfTheReceivedImage) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.layout);
    for (const unsigned start : {c.start, 3 - c.start}) {
      SimConfig config = DeviceOn(9600, 'E', c.model);
      config.starts_in_update_mode = true;
      SimLine line(config);
      line.port.SetSettings(kUpdateLineSettings);
      line.port.Open();
      ASSERT_EQ(line.Reply(c.layout), "A");
      ASSERT_EQ(line.Reply('2', 0, {}, 30.0), "A");
      Bytes image = WithChecksum(Pseudo(kSimTableMemorySize - 2, 11), start);
      for (std::size_t k = 0; k < 64; ++k) {
        ASSERT_EQ(line.Reply('P', c.base + 256 * static_cast<unsigned>(k), Page(image, k), 3.0),
                  "A");
      }
      EXPECT_EQ(line.Reply('W'), start == c.start ? "A" : "N");
      // One byte of block 62 changed: refused, whichever start value was right before.
      image[16000] = Char(Byte(image[16000]) + 5);
      ASSERT_EQ(line.Reply('P', c.base + 256 * 62, Page(image, 62), 3.0), "A");
      EXPECT_EQ(line.Reply('W'), "N");
    }
  }
}

TEST(SimUpdateTables, BlocksOutOfOrderOrOutOfPlaceAreRefused) {
  SimLine line(WithFaults("sim:KV2?mode=update"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  const Bytes page = Pseudo(256, 1);
  EXPECT_EQ(line.Reply('2', 0, {}, 30.0), "N");        // no layout chosen
  EXPECT_EQ(line.Reply('P', 0x8000, page, 3.0), "N");  // no transfer started
  ASSERT_EQ(line.Reply('b'), "A");
  ASSERT_EQ(line.Reply('2', 0, {}, 30.0), "A");
  EXPECT_EQ(line.Reply('P', 0x0000, page, 3.0), "N");  // below the text layout
  EXPECT_EQ(line.Reply('P', 0xC000, page, 3.0), "N");  // beyond the table memory
  EXPECT_EQ(line.Reply('P', 0xBF00, page, 3.0), "A");  // the last block
  EXPECT_EQ(line.device.table_memory().substr(0x3F00), page);
  EXPECT_EQ(line.Reply('Q'), "N");  // no such block
}

// --- Program updates ---

TEST(SimUpdateProgram, Kv2TakesItsPagesAfterTheErase) {
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right);
    SimLine line(DeviceOn(2400, 'E', SimModel::kKv2));
    ASSERT_EQ(line.SwitchOver("2400,E,7,1"), "@UPDATEACK\r");
    EXPECT_EQ(line.Reply('V'), "A");  // the program it has works
    EXPECT_NE(line.Reply('a'), "A");  // not a KV 1
    for (const char erase : {'0', '1'}) {
      const double before = line.clock.Now();
      EXPECT_EQ(line.Reply(erase, 0, {}, 30.0), "A");
      EXPECT_GE(line.clock.Now() - before, line.device.config().timing.erase);
    }
    // After the erase the old program is gone.
    EXPECT_EQ(line.device.program_memory(), Bytes(32768, Char(255)));
    Bytes program = WithChecksum(Pseudo(32766, 5), right ? 1 : 2);
    for (std::size_t p = 0; p < 128; ++p) {
      ASSERT_EQ(line.Reply('P', 256 * static_cast<unsigned>(p), Page(program, p), 5.0), "A");
    }
    EXPECT_EQ(line.device.program_memory(), program);
    EXPECT_EQ(line.Reply('V'), right ? "A" : "N");
    EXPECT_EQ(line.Reply('L', 0, {}, 3.0), "A");
    EXPECT_EQ(line.Reply('X'), "A");
  }
}

TEST(SimUpdateProgram, Kv3TakesItsPagesAfterC) {
  SimLine line(DeviceOn(19200, 'O', SimModel::kKv3));
  ASSERT_EQ(line.SwitchOver("19200,O,7,1"), "@UPDATEACK\r");
  EXPECT_EQ(line.Reply('c'), "A");
  Bytes program = WithChecksum(Pseudo(65534, 9), 2);
  for (std::size_t p = 0; p < 256; ++p) {
    ASSERT_EQ(line.Reply('P', 256 * static_cast<unsigned>(p), Page(program, p), 10.0), "A");
  }
  EXPECT_EQ(line.device.program_memory(), program);
  EXPECT_EQ(line.Reply('V'), "A");
  // The last page with one byte changed: the checksum no longer holds.
  program[65530] = Char(Byte(program[65530]) ^ 0x40);
  ASSERT_EQ(line.Reply('P', 0xFF00, Page(program, 255), 10.0), "A");
  EXPECT_EQ(line.Reply('V'), "N");
}

// The answers that tell the models apart.
TEST(SimUpdateProgram, ModelsAnswerTheOpeningBlocks) {
  struct Case {
    const char* name;
    const char* a;
    const char* zero;
    const char* c;
  };
  for (const Case& c :
       {Case{"sim:KV1?mode=update", "A", "N", "N"}, Case{"sim:KV2?mode=update", "N", "A", "N"},
        Case{"sim:KV3?mode=update", "N", "N", "A"}}) {
    SCOPED_TRACE(c.name);
    SimLine line(WithFaults(c.name));
    line.port.SetSettings(kUpdateLineSettings);
    line.port.Open();
    EXPECT_EQ(line.Reply('V'), "A");
    EXPECT_EQ(line.Reply('a'), c.a);
    EXPECT_EQ(line.Reply('0', 0, {}, 30.0), c.zero);
    EXPECT_EQ(line.Reply('c'), c.c);
  }
}

// --- The fault script on announcements and blocks ---

// A KV 2 in update mode: "b" is announced at step 1 and arrives at step 2, "2" at steps 3 and
// 4, the first "P" at steps 5 and 6.
TEST(SimUpdateFaults, EachKindAtAnAnnouncementOrABlock) {
  struct Case {
    const char* faults;
    std::vector<SimLine::BlockAnswer> answers;  // to "b", "2", "P"
    bool stored;                                // the "P" block's data in table memory
  };
  const SimLine::BlockAnswer a{"A", "A"};
  const std::vector<Case> cases = {
      {"line=9600E", {a, a, a}, true},
      {"silent=1", {{"", ""}, {"A", "N"}, {"A", "N"}}, false},
      {"silent=6", {a, a, {"A", ""}}, false},
      {"refuse=3", {a, {"N", ""}, {"A", "N"}}, false},
      {"refuse=6", {a, a, {"A", "N"}}, true},
      {"extra=5", {a, a, {"AK", ""}}, false},
      {"extra=6:%0D", {a, a, {"A", "A\r"}}, true},
      {"extra=2:B", {{"A", "AB"}, a, a}, true},
      {"garbage=6:xyz", {a, a, {"A", "xyz"}}, true},
      {"wait=6:2", {a, a, {"A", "N"}}, true},
      {"delay=6:3500", {a, a, {"A", ""}}, true},
      {"badcheck=6", {a, a, {"A", "N"}}, false},
      {"badcheck=5", {a, a, a}, true},  // an announcement has no check
  };
  const Bytes page = Pseudo(256, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    SimLine line(WithFaults(std::string("sim:KV2?mode=update&") + c.faults));
    line.port.SetSettings(kUpdateLineSettings);
    line.port.Open();
    const std::vector<SimLine::BlockAnswer> got = {line.Block('b'), line.Block('2', 0, {}, 30.0),
                                                   line.Block('P', 0x8000, page, 3.0)};
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].admission, c.answers[i].admission) << i;
      EXPECT_EQ(got[i].reply, c.answers[i].reply) << i;
    }
    EXPECT_EQ(line.device.table_memory().substr(0, 256) == page, c.stored);
  }
}

TEST(SimUpdateFaults, CorruptedDataIsTakenAndFailsTheChecksum) {
  SimLine line(WithFaults("sim:KV2?mode=update&corrupt=6"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  ASSERT_EQ(line.Reply('b'), "A");
  ASSERT_EQ(line.Reply('2', 0, {}, 30.0), "A");
  const Bytes image = WithChecksum(Pseudo(kSimTableMemorySize - 2, 4), 1);
  for (std::size_t k = 0; k < 64; ++k) {
    ASSERT_EQ(line.Reply('P', 0x8000 + 256 * static_cast<unsigned>(k), Page(image, k), 3.0), "A");
  }
  EXPECT_EQ(Byte(line.device.table_memory()[0]), (Byte(image[0]) ^ 1u));
  EXPECT_EQ(line.device.table_memory().substr(1), image.substr(1));
  EXPECT_EQ(line.Reply('W'), "N");
}

// A late reply is still sent: the PC finds it in its buffer before the next announcement.
TEST(SimUpdateFaults, DelayedReplyComesLate) {
  SimLine line(WithFaults("sim:KV3?mode=update&delay=2:3500"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  EXPECT_EQ(line.Reply('V'), "");
  EXPECT_EQ(line.FirstRead(3.0), "A");
}

TEST(SimUpdateFaults, DroppedLineAtABlock) {
  SimLine line(WithFaults("sim:KV3?mode=update&drop=4"));
  line.port.SetSettings(kUpdateLineSettings);
  line.port.Open();
  EXPECT_EQ(line.Reply('c'), "A");
  line.port.Write("S");
  EXPECT_EQ(line.FirstRead(1.0), "A");
  line.port.Write(SimLine::Frame('P', 0, Pseudo(256, 1)));
  line.clock.Advance(0.5);
  EXPECT_THROW(line.port.ReadAll(), PortError);
  line.port.Close();
  line.port.Open();
  // Still in update mode, the block not taken.
  EXPECT_EQ(line.Reply('V'), "A");
  EXPECT_NE(line.device.program_memory().substr(0, 256), Pseudo(256, 1));
}

}  // namespace
}  // namespace kv
