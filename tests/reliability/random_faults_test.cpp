// Random faults on the update line: the table upload and both program updates, each run
// against the simulated device in virtual time with one to three faults (a bit flipped, a byte
// dropped or garbled, an answer held back to just before or just after its wait's deadline, the
// line dropped) at a random block and phase.
//
// No run may report success unless the device accepted every block the PC took as accepted and
// its own check at the end passed. A success whose device memory differs from the image although
// the device's checks passed is the protocol's limit (the data bytes of a block carry no check
// of their own) and is counted apart. Every other run must end as a failure with its message, the
// port closed and the window's controls released.
//
// A failing draw is printed; KV_FAULT_DRAW=N runs that draw alone (in shard 0) and prints its
// faults and blocks.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/timeouts.h"
#include "support/faulty_line.h"
#include "support/update_line_rig.h"

namespace kv {
namespace {

using test::FaultyLine;
using test::LineFault;
using test::LineFaultKind;
using test::LinePhase;

constexpr int kRuns = 10000;
constexpr int kShards = 20;

using test::Procedure;
using test::UpdateLineRun;
using Setup = test::UpdateSetup;

// The KV III update always runs the connection test first, so its device listens on its dialogue
// line.
constexpr std::array<Setup, 7> kSetups = {{
    {Procedure::kTables, "sim:KV1"},
    {Procedure::kTables, "sim:KV2"},
    {Procedure::kTables, "sim:KV3"},
    {Procedure::kTables, "sim:KV3?mode=update"},
    {Procedure::kKv2Program, "sim:KV2"},
    {Procedure::kKv2Program, "sim:KV2?mode=update"},
    {Procedure::kKv3Program, "sim:KV3"},
}};

const char* const kKindNames[] = {"bit flip", "dropped byte", "garbled byte", "delay",
                                  "dropped line"};
const char* const kPhaseNames[] = {"announcement", "admission",           "frame",
                                   "reply",        "switch-over request", "acknowledgement"};

std::string Describe(const LineFault& f) {
  std::ostringstream out;
  out << kKindNames[static_cast<int>(f.kind)] << " at " << kPhaseNames[static_cast<int>(f.phase)];
  if (f.phase != LinePhase::kSwitchOverRequest && f.phase != LinePhase::kSwitchOverAck) {
    out << " of block " << f.block;
  }
  if (f.kind == LineFaultKind::kDelay) {
    out << " to " << f.delay << " s";
  } else if (f.kind != LineFaultKind::kDropLine) {
    out << ", byte " << f.byte;
    if (f.kind == LineFaultKind::kBitFlip) {
      out << " bit " << f.bit;
    } else if (f.kind == LineFaultKind::kGarble) {
      out << " value " << static_cast<unsigned>(f.value);
    }
  }
  return out.str();
}

// The blocks of a clean run of each setup: how many there are and their letters.
const std::vector<char>& CleanLetters(std::size_t setup) {
  static std::map<std::size_t, std::vector<char>> cache;
  auto it = cache.find(setup);
  if (it == cache.end()) {
    UpdateLineRun run(kSetups[setup]);
    EXPECT_TRUE(run.Go()) << kSetups[setup].device;
    std::vector<char> letters;
    for (const test::BlockRecord& b : run.line->blocks) {
      letters.push_back(b.Letter());
    }
    it = cache.emplace(setup, letters).first;
  }
  return it->second;
}

// How long the PC waits for the answer of a phase.
double Deadline(Procedure procedure, LinePhase phase, char letter) {
  if (phase == LinePhase::kSwitchOverAck) {
    return timeouts::kUpdateAck;
  }
  if (phase == LinePhase::kAdmission) {
    return timeouts::kAdmission;
  }
  switch (letter) {
    case 'P':
      return procedure == Procedure::kTables       ? timeouts::kTablePageReply
             : procedure == Procedure::kKv2Program ? timeouts::kKv2PageReply
                                                   : timeouts::kKv3PageReply;
    case '0':
    case '1':
    case '2':
      return timeouts::kEraseReply;
    case 'L':
      return timeouts::kLoadReply;
    default:
      return timeouts::kBlockReply;
  }
}

std::vector<LineFault> MakeFaults(std::mt19937_64& random, std::size_t setup) {
  const std::vector<char>& letters = CleanLetters(setup);
  const Procedure procedure = kSetups[setup].procedure;
  // The switch-over happens only when the device is not on the update line already.
  const bool switches_over =
      std::string(kSetups[setup].device).find("mode=update") == std::string::npos;
  const auto pick = [&random](std::uint64_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<LineFault> faults(1 + pick(3));
  for (LineFault& f : faults) {
    f.kind = static_cast<LineFaultKind>(pick(5));
    f.block = static_cast<int>(pick(letters.size()));
    if (f.kind == LineFaultKind::kDelay) {
      const LinePhase answers[] = {LinePhase::kAdmission, LinePhase::kReply,
                                   LinePhase::kSwitchOverAck};
      f.phase = answers[pick(switches_over ? 3 : 2)];
      // Just before or just after the deadline.
      const double offsets[] = {-0.05, -0.01, -0.001, 0.001, 0.01, 0.05};
      f.delay = Deadline(procedure, f.phase, letters[static_cast<std::size_t>(f.block)]) +
                offsets[pick(6)];
    } else {
      f.phase = static_cast<LinePhase>(pick(switches_over ? 6 : 4));
      f.byte = pick(300);
      f.bit = static_cast<int>(pick(8));
      f.value = static_cast<unsigned char>(pick(256));
    }
  }
  return faults;
}

struct Counts {
  long runs = 0;
  long clean_success = 0;
  long protocol_limit = 0;  // success with wrong memory that passed the device's checks
  long failed = 0;          // ended with a failure, as it must
  long false_success = 0;
  long faults_struck = 0;
  Counts& operator+=(const Counts& o) {
    runs += o.runs;
    clean_success += o.clean_success;
    protocol_limit += o.protocol_limit;
    failed += o.failed;
    false_success += o.false_success;
    faults_struck += o.faults_struck;
    return *this;
  }
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << c.runs << " runs: " << c.clean_success << " succeeded with the image whole, "
             << c.protocol_limit << " succeeded with corrupted data past the device's checks "
             << "(the protocol's limit), " << c.failed << " failed with their message, "
             << c.false_success << " false successes; " << c.faults_struck << " faults struck";
}

Counts& Totals() {
  static Counts totals;
  return totals;
}

// Prints the totals of every shard this process ran.
class TotalsPrinter final : public ::testing::Environment {
 public:
  void TearDown() override {
    if (Totals().runs > 0) {
      std::cout << "Random faults, all shards run here: " << Totals() << "\n";
    }
  }
};
[[maybe_unused]] const auto* const kPrinter =
    ::testing::AddGlobalTestEnvironment(new TotalsPrinter);

// Runs one draw; adds to the counts and reports a failure with the draw.
void RunDraw(std::uint64_t draw, Counts& counts, bool verbose) {
  std::mt19937_64 random(draw);
  const std::size_t setup = static_cast<std::size_t>(random() % kSetups.size());
  const std::vector<LineFault> faults = MakeFaults(random, setup);
  UpdateLineRun run(kSetups[setup]);
  run.line->faults = faults;
  std::ostringstream what;
  what << "draw " << draw << " (replay: KV_FAULT_DRAW=" << draw << "), " << kSetups[setup].device
       << (kSetups[setup].procedure == Procedure::kTables ? " table upload" : " program update");
  for (const LineFault& f : faults) {
    what << "; " << Describe(f);
  }
  bool succeeded = false;
  try {
    succeeded = run.Go();
  } catch (const std::exception& e) {
    ADD_FAILURE() << what.str() << ": exception " << e.what();
    return;
  }
  ++counts.runs;
  counts.faults_struck += run.line->faults_struck;
  if (verbose) {
    std::cout << what.str() << "\n";
    for (std::size_t b = 0; b < run.line->blocks.size(); ++b) {
      const test::BlockRecord& r = run.line->blocks[b];
      std::cout << "  block " << b << " '" << r.Letter() << "' device \"" << r.device_reply
                << "\" given \"" << r.given_reply.value_or("(nothing)") << "\"\n";
    }
    for (const std::string& m : run.ui.messages) {
      std::cout << "  message: " << m << "\n";
    }
  }
  EXPECT_TRUE(run.loaded) << what.str() << ": the files did not load";
  EXPECT_TRUE(run.released) << what.str() << ": controls not released";
  EXPECT_FALSE(run.duep->IsOpen()) << what.str() << ": port left open";
  EXPECT_FALSE(run.Shown().empty()) << what.str() << ": no message";
  if (!succeeded) {
    ++counts.failed;
    return;
  }
  const std::string unaccepted = run.Unaccepted();
  const bool check_passed = test::DeviceChecksumRight(run.Memory(), run.CheckStart());
  if (unaccepted.empty() && run.Memory() == run.Expected()) {
    ++counts.clean_success;
  } else if (unaccepted.empty() && check_passed) {
    ++counts.protocol_limit;
  } else {
    ++counts.false_success;
    ADD_FAILURE() << what.str() << ": success reported but" << unaccepted
                  << (check_passed ? "" : " the device's check fails");
  }
}

class RandomFaults : public ::testing::TestWithParam<int> {};

TEST_P(RandomFaults, NoRunReportsAFalseSuccess) {
  const int shard = GetParam();
  Counts counts;
  if (const char* only = std::getenv("KV_FAULT_DRAW")) {
    if (shard == 0) {
      RunDraw(std::strtoull(only, nullptr, 10), counts, true);
      EXPECT_EQ(counts.false_success, 0);
    }
    return;
  }
  for (int draw = shard; draw < kRuns; draw += kShards) {
    RunDraw(static_cast<std::uint64_t>(draw), counts, false);
  }
  std::cout << "Random faults, shard " << shard << " of " << kShards << ": " << counts << "\n";
  Totals() += counts;
  EXPECT_EQ(counts.runs, (kRuns - shard + kShards - 1) / kShards);
  EXPECT_EQ(counts.false_success, 0);
  // The faults reach the line: nearly every run has one that struck.
  EXPECT_GT(counts.faults_struck, counts.runs / 2);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomFaults, ::testing::Range(0, kShards));

// The line's own faults, each once on a clean upload, end it as the protocol says they must.
TEST(FaultyLineTest, EachFaultKindReachesTheDeviceOrThePc) {
  const struct {
    LineFault fault;
    bool succeeds;
  } cases[] = {
      // A KV 3 found on its dialogue line: the unanswered probe is block 0, then "W", the layout
      // blocks "a", "b", "c" and "2"; block 10 is the fifth page, block 71 the "L".
      {{LineFaultKind::kBitFlip, LinePhase::kFrame, 10, 300, 0, 0, 0.0}, false},
      {{LineFaultKind::kDrop, LinePhase::kReply, 10, 0, 0, 0, 0.0}, false},
      {{LineFaultKind::kGarble, LinePhase::kAdmission, 10, 0, 0, 'N', 0.0}, false},
      {{LineFaultKind::kDelay, LinePhase::kReply, 10, 0, 0, 0, 2.999}, true},
      {{LineFaultKind::kDelay, LinePhase::kReply, 10, 0, 0, 0, 3.001}, false},
      {{LineFaultKind::kDropLine, LinePhase::kAnnouncement, 10, 0, 0, 0, 0.0}, false},
      // The reply to "L" is not looked at.
      {{LineFaultKind::kGarble, LinePhase::kReply, 71, 0, 0, 'N', 0.0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.fault));
    UpdateLineRun run(kSetups[2]);
    run.line->faults = {c.fault};
    EXPECT_EQ(run.Go(), c.succeeds);
    EXPECT_EQ(run.line->faults_struck, 1);
    // Block 10 was announced; the one before it is a page.
    ASSERT_GT(run.line->blocks.size(), 10u);
    EXPECT_EQ(run.line->blocks[9].Letter(), 'P');
    if (c.succeeds) {
      ASSERT_GT(run.line->blocks.size(), 71u);
      EXPECT_EQ(run.line->blocks[71].Letter(), 'L');
    }
    EXPECT_EQ(run.Memory() == run.Expected(), c.succeeds);
    EXPECT_TRUE(run.released);
    EXPECT_FALSE(run.duep->IsOpen());
  }
}

}  // namespace
}  // namespace kv
