// The built programs before any window: the version they print and the start without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/version.h"
#include "shell/shell_texts.h"
#include "shell/start.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Starts the built programs and the demo script as child processes and checks their exit status,
// their output and what they leave on disk. Each test makes a temporary directory and an
// environment from a short list of variables, hands both to RunProgram and then reads the result.
// KV.CFG is looked for after the run, since a start that only prints a version or gives up for
// want of a display must not leave a configuration behind.
const std::string kKelvane = KV_BINARY_DIR "/app/kelvane/kelvane";
const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";
const std::string kKelvaneSim = KV_BINARY_DIR "/app/kelvane-sim/kelvane-sim";

// PATH and HOME of ours, and nothing that would give Qt a display.
std::vector<std::string> EnvironmentWithoutDisplay() {
  std::vector<std::string> env;
  // The sanitizer variables are passed on so that an instrumented child runs with the options set
  // for the tests.
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    // getenv gives null for an unset name, and a string must not be built from null, so such a
    // name is left out.
    if (const char* value = std::getenv(name)) {
      env.push_back(std::string(name) + "=" + value);
    }
  }
  return env;
}

TEST(ProgramVersion, BothProgramsAndTheInformationBoxShowTheProjectVersion) {
  test::TempDir dir;
  // No display: --version must not need one, as on a server that only has the package.
  const std::vector<std::string> env = EnvironmentWithoutDisplay();
  const auto kelvane = test::RunProgram(kKelvane, {"--version"}, dir.path().string(), &env);
  const auto kvtool = test::RunProgram(kKvtool, {"--version"}, dir.path().string(), &env);
  const auto sim = test::RunProgram(kKelvaneSim, {"--version"}, dir.path().string(), &env);
  EXPECT_EQ(kelvane.status, 0) << kelvane.err;
  EXPECT_EQ(kvtool.status, 0) << kvtool.err;
  EXPECT_EQ(sim.status, 0) << sim.err;
  const std::string version = kProgramVersion;
  EXPECT_EQ(kelvane.out, "kelvane (Wartung Kelvane) " + version + "\n");
  EXPECT_EQ(kvtool.out, "kvtool (Wartung Kelvane) " + version + "\n");
  EXPECT_EQ(sim.out, "kelvane-sim (Wartung Kelvane) " + version + "\n");
  // The line end belongs to the searched text: without it a box showing 1.2.30 would pass for
  // version 1.2.3.
  EXPECT_NE(shell_texts::Information().find("Versionsnummer: " + version + "\r\n"),
            std::string::npos);
  EXPECT_FALSE(dir.Exists("KV.CFG"));
}

TEST(ProgramWithoutDisplay, SaysWhatIsMissingAndExitsWithOne) {
  test::TempDir dir;
  const std::vector<std::string> env = EnvironmentWithoutDisplay();
  const auto r = test::RunProgram(kKelvane, {}, dir.path().string(), &env);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("braucht eine grafische Sitzung"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("xvfb-run -a kelvane"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("KV.CFG"));
}

TEST(ProgramWithoutDisplay, RunDemoSaysSoBeforeBuildingAndExitsWithOne) {
  test::TempDir dir;
  const std::vector<std::string> env = EnvironmentWithoutDisplay();
  const auto r =
      test::RunProgram(KV_SOURCE_DIR "/scripts/run-demo.sh", {}, dir.path().string(), &env);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("braucht eine grafische Sitzung"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("xvfb-run -a ./scripts/run-demo.sh"), std::string::npos) << r.err;
  // Anything a build printed on stdout would show up here, so the empty output backs the claim
  // that the check comes first.
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace kv
