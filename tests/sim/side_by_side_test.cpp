// The same device two ways: kvtool's connection test against the in-process device of a "sim:"
// name and against kelvane-sim on a pseudo-terminal, through the real serial port. For every
// option of the fault script both give the same exit status, report, messages and KV.CFG.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <future>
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
