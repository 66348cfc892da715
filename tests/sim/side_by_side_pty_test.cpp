// The same device two ways: kvtool's connection test against the in-process device of a "sim:"
// name and against kelvane-sim on a pseudo-terminal, through the real serial port. For every
// option of the fault script both give the same exit status, report, messages and KV.CFG.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::string kv_cfg;
};

Outcome Probe(const std::string& port, const test::TempDir& dir) {
  const auto r = test::RunProgram(kKvtool, {"probe", "--port", port}, dir.path().string());
  Outcome outcome{r.status, r.out, r.err, ""};
  if (std::filesystem::exists(dir.path() / "KV.CFG")) {
    outcome.kv_cfg = dir.Read("KV.CFG");
  }
  return outcome;
}

Outcome InProcess(const std::string& options) {
  test::TempDir dir;
  return Probe("sim:KV3?" + options, dir);
}

Outcome OnTerminal(const std::string& options) {
  test::TempDir dir;
  const std::string link = dir.File("kelvane");
  test::SimProgram sim({"--link=" + link, "KV3?" + options});
  if (sim.TerminalPath().empty()) {
    return Outcome{-2, "kelvane-sim did not start", "", ""};
  }
  return Probe(link, dir);
}

// The progress marks without the counts and times beside them: those depend on when the
// window's clock ticked, which differs from run to run.
std::string WithoutTimes(const std::string& text) {
  static const std::regex kCounts("(>+)  [0-9]+ von [0-9]+ Seiten[^\\n]*");
  return std::regex_replace(text, kCounts, "$1");
}

// kvtool update-program with a program file in a fresh folder, on the port given.
Outcome UpdateProgram(const std::string& program, const std::string& port) {
  test::TempDir dir;
  const std::string file = dir.File(std::filesystem::path(program).filename().string());
  std::filesystem::copy_file(program, file);
  const auto r = test::RunProgram(kKvtool, {"update-program", file, "--yes", "--port", port},
                                  dir.path().string());
  return Outcome{r.status, r.out, r.err, ""};
}

Outcome UpdateOnTerminal(const std::string& program, const std::string& name) {
  test::TempDir dir;
  const std::string link = dir.File("kelvane");
  test::SimProgram sim({"--link=" + link, name});
  if (sim.TerminalPath().empty()) {
    return Outcome{-2, "kelvane-sim did not start", "", ""};
  }
  return UpdateProgram(program, link);
}

TEST(SideBySide, EveryFaultOptionGivesTheSameOutcome) {
  // The probe is "S", "K", "A", "N" at steps 1 to 4 on the device's own line (9600 E unless
  // said otherwise); other lines are not heard and are no steps.
  const std::vector<std::string> options = {
      "level=SW%203.40%2027.05.08",
      "silent=1",
      "silent=2",
      "silent=*",
      "refuse=1",
      "refuse=2",
      "garbage=1",
      "garbage=2:KV%203%20SW%203.40%2027.05.08X%0D",
      "extra=1",
      "extra=1:%0D",
      "extra=2",
      "extra=3:ABC",
      "wait=1:1",
      "wait=2:1",
      "wait=2:3",
      "delay=1:200",
      "delay=1:800",
      "delay=2:1500",
      "drop=1",
      "drop=2",
      "badcheck=1",
      "corrupt=2",
      "ident=none",
      "mode=update",
      "line=4800O&silent=5",
      "line=19200E&extra=1,5&silent=2",
  };
  // Both runs of all cases at once: each takes up to the nine probes of a search.
  std::vector<std::future<std::pair<Outcome, Outcome>>> runs;
  for (const std::string& option : options) {
    runs.push_back(std::async(std::launch::async, [option] {
      return std::make_pair(InProcess(option), OnTerminal(option));
    }));
  }
  for (std::size_t i = 0; i < options.size(); ++i) {
    SCOPED_TRACE(options[i]);
    const auto [in_process, on_terminal] = runs[i].get();
    EXPECT_EQ(in_process.status, on_terminal.status);
    EXPECT_EQ(in_process.out, on_terminal.out);
    EXPECT_EQ(in_process.err, on_terminal.err);
    EXPECT_EQ(in_process.kv_cfg, on_terminal.kv_cfg);
  }
}

// The fault script at the blocks of program updates, both models: the same messages and the same
// progress, whichever way the device is reached.
TEST(SideBySide, FaultsOnBlocksGiveTheSameOutcome) {
  test::TempDir files;
  const std::string kv2 = KV_TEST_DATA_DIR "/../../demo/KV2DEMO.pro";
  const std::string kv3 = files.File("KV3DEMO.pr3");
  const auto packed = test::RunProgram(
      kKvtool, {"pack", KV_TEST_DATA_DIR "/../../demo/KV3DEMO.LDR", kv3, "--seed", "1"},
      files.path().string());
  ASSERT_EQ(packed.status, 0) << packed.err;
  struct Case {
    std::string program;
    std::string name;
  };
  // KV 3: both connection tests are steps 1 to 8, the request 9 and 10, "c" 11 and 12, page p
  // 13 + 2p and 14 + 2p, the last "V" 525 and 526. KV 2: the same up to the request, then
  // "V" 11/12, "a" 13/14, "0" 15/16, "1" 17/18, page p 19 + 2p and 20 + 2p, "V" 275/276.
  const std::vector<Case> cases = {
      {kv3, "KV3"},
      {kv3, "KV3?refuse=12"},
      {kv3, "KV3?silent=11"},
      {kv3, "KV3?delay=12:1500"},
      {kv3, "KV3?extra=14"},
      {kv3, "KV3?extra=13:%0D"},
      {kv3, "KV3?badcheck=20"},
      {kv3, "KV3?garbage=10:@UPDATEACK"},
      {kv3, "KV3?drop=100"},
      {kv3, "KV3?wait=40:2"},
      {kv2, "KV2?line=4800O"},
      {kv2, "KV2?silent=12"},
      {kv2, "KV2?refuse=20"},
      {kv2, "KV2?corrupt=30"},
      {kv2, "KV2?mode=update&extra=2"},
  };
  // All runs at once: the in-process device takes the line time of every block.
  std::vector<std::future<Outcome>> in_process_runs;
  std::vector<std::future<Outcome>> terminal_runs;
  for (const Case& c : cases) {
    in_process_runs.push_back(
        std::async(std::launch::async, [c] { return UpdateProgram(c.program, "sim:" + c.name); }));
    terminal_runs.push_back(
        std::async(std::launch::async, [c] { return UpdateOnTerminal(c.program, c.name); }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Outcome in_process = in_process_runs[i].get();
    const Outcome on_terminal = terminal_runs[i].get();
    EXPECT_EQ(in_process.status, on_terminal.status);
    EXPECT_EQ(in_process.out, on_terminal.out);
    EXPECT_EQ(WithoutTimes(in_process.err), WithoutTimes(on_terminal.err));
  }
}

// The cases above would pass for a device that never answers; these show they do not.
TEST(SideBySide, TheOutcomesDiffer) {
  EXPECT_EQ(InProcess("extra=2").status, 0);
  const Outcome refused = OnTerminal("extra=1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  const Outcome odd = OnTerminal("wait=2:1");
  EXPECT_EQ(odd.status, 0);
  EXPECT_NE(odd.out.find("Gerätetyp: NKV \n"), std::string::npos) << odd.out;
}

}  // namespace
}  // namespace kv

#endif  // !_WIN32
