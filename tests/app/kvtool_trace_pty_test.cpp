// End to end through the real Qt serial port on a pseudo-terminal: a trace recorded against
// kelvane-sim, replayed by kelvane-sim --replay, and a traced kvtool killed in the middle.
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/trace_format.h"
#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Starts the built kvtool and simulator as separate processes that talk over a pseudo-terminal.
// One test records an upload, then lets the simulator replay that trace against the same tables
// and against a changed one. Another kills a traced upload and measures how far its trace lags
// behind, and the last checks what the simulator refuses to replay. The programs work in a
// temporary folder, where the configuration files and tables must lie before kvtool starts.
const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";
// The 9600 and E here differ from the line=4800O given to the simulated devices, so an upload
// cannot succeed by staying on its starting line.
const char* const kStartConfig = "\\C\\2\r\n\\B\\9600\r\n\\P\\E\r\n";

void CopyTables(const test::TempDir& dir) {
  for (const char* name : {"good.mes", "good.par", "good.zuo"}) {
    std::filesystem::copy_file(kData + name, dir.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// kvtool upload-tables on COM2, which KVPORTS.CFG points at the terminal.
test::ProgramResult Upload(const test::TempDir& dir, const std::string& terminal,
                           const std::string& mes, const std::string& trace = "") {
  // Both files are written anew for each upload, since the terminal's path changes with the
  // simulator and an earlier run may have left other settings.
  dir.Write("KVPORTS.CFG", "COM2=" + terminal + "\n");
  dir.Write("KV.CFG", kStartConfig);
  std::vector<std::string> args = {"upload-tables", mes, "good.par", "good.zuo"};
  if (!trace.empty()) {
    // The option goes in front of the command; without a trace name the arguments stay as they
    // are.
    args.insert(args.begin(), {"--trace", trace});
  }
  return test::RunProgram(kKvtool, args, dir.path().string());
}

TEST(TraceOnPty, AReplayedUploadSucceedsAndAChangedTableIsCaught) {
  test::TempDir dir;
  CopyTables(dir);
  {
    // The block ends this simulator's life before its trace is checked and replayed.
    test::SimProgram sim({"KV3", "line=4800O"});
    const std::string path = sim.TerminalPath();
    // rfind from position 0 is a test for the prefix. Without a real terminal path the upload's
    // failure would say nothing about kvtool.
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    const test::ProgramResult r = Upload(dir, path, "good.mes", "good.trace");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string why;
  ASSERT_TRUE(ParseTrace(dir.Read("good.trace"), &why)) << why;

  {
    test::SimProgram replay({"--replay=" + dir.File("good.trace")}, dir.File("replay.err"));
    const std::string path = replay.TerminalPath();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    // No trace is asked for here, because good.trace is the recording being replayed and must stay
    // as it was.
    const test::ProgramResult r = Upload(dir, path, "good.mes");
    EXPECT_EQ(r.status, 0) << r.err << dir.Read("replay.err");
    EXPECT_NE(r.err.find("Tabellenupdate erfolgreich abgeschlossen!"), std::string::npos);
    // Played to its end and closed by the program: it ends by itself, content.
    EXPECT_EQ(replay.WaitFor(10.0), 0) << dir.Read("replay.err");
    EXPECT_EQ(dir.Read("replay.err").find("Abweichung"), std::string::npos)
        << dir.Read("replay.err");
  }

  std::string mes = dir.Read("good.mes");
  const std::size_t tank = mes.find("\"Tank\"");
  ASSERT_NE(tank, std::string::npos);
  // The old and new text are both six characters with their quotes, so the table keeps its length
  // and one byte differs: 6B becomes 78.
  mes.replace(tank, 6, "\"Tanx\"");
  dir.Write("changed.mes", mes);
  {
    test::SimProgram replay({"--replay=" + dir.File("good.trace")}, dir.File("replay.err"));
    const std::string path = replay.TerminalPath();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    const test::ProgramResult r = Upload(dir, path, "changed.mes");
    EXPECT_NE(r.status, 0) << r.err;
    // The program gave up and closed its port: the replay ends, unhappy.
    EXPECT_EQ(replay.WaitFor(10.0), 1) << dir.Read("replay.err");
    const std::string report = dir.Read("replay.err");
    const std::size_t at = report.find("Abweichung bei Ereignis ");
    ASSERT_NE(at, std::string::npos) << report;
    // The search goes on behind the first hit, so this holds that one deviation is reported, not a
    // chain of follow-on ones.
    EXPECT_EQ(report.find("Abweichung", at + 1), std::string::npos) << report;
    EXPECT_NE(report.find("54 61 6E 78", at), std::string::npos) << report;  // "Tanx"
  }
}

TEST(TraceOnPty, AKilledRunLeavesWholeLinesUpToLessThanASecondBefore) {
  test::TempDir dir;
  CopyTables(dir);
  test::SimProgram sim({"--line-time", "KV3", "line=4800O"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  dir.Write("KVPORTS.CFG", "COM2=" + path + "\n");
  dir.Write("KV.CFG", kStartConfig);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets /dev/null for its three standard streams, so it can neither wait for typed
  // input nor mix its output into the test's.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child alone changes folder. The relative names in its arguments and its configuration
  // files are then found there, while the test keeps its own folder.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> args = {kKvtool,    "--trace",  "t.trace", "upload-tables",
                                   "good.mes", "good.par", "good.zuo"};
  std::vector<char*> argv;
  // The loop takes references because argv points into the strings of args. Copies would leave
  // dangling pointers, and args must not change until the spawn is done.
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so 0 is the one good result.
  ASSERT_EQ(posix_spawn(&pid, kKvtool.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The trace's clock starts when its file is made: no earlier than the last look that did not
  // find it.
  using Clock = std::chrono::steady_clock;
  // One deadline serves both waiting loops, so together they wait about 30 seconds at most.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  Clock::time_point not_there = Clock::now();
  while (!dir.Exists("t.trace") && Clock::now() < deadline) {
    not_there = Clock::now();
    // With no descriptors poll is a plain sleep. Two milliseconds keep the guess of the trace's
    // starting time close.
    poll(nullptr, 0, 2);
  }
  ASSERT_TRUE(dir.Exists("t.trace"));
  // Into the blocks on the update line, then a little further.
  while (dir.Read("t.trace").find("tx 50 13") == std::string::npos && Clock::now() < deadline) {
    poll(nullptr, 0, 20);
  }
  // The loop also ends at the deadline, so this tells a block seen from time run out.
  ASSERT_NE(dir.Read("t.trace").find("tx 50 13"), std::string::npos);
  // 1.3 seconds is longer than the bound checked at the end: a trace that stopped growing when the
  // block was seen would be too old and fail.
  poll(nullptr, 0, 1300);
  const auto killed = Clock::now();
  // SIGKILL cannot be caught, so kvtool gets no chance to flush or close. What the file holds was
  // written before.
  kill(pid, SIGKILL);
  // Waiting reaps the child and makes sure it is gone before its file is read.
  waitpid(pid, nullptr, 0);

  const std::string text = dir.Read("t.trace");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::string why;
  const std::optional<Trace> trace = ParseTrace(text, &why);
  ASSERT_TRUE(trace) << why;
  ASSERT_FALSE(trace->events.empty());
  // Event times count from the making of the file. If the kill came 3.0 s after not_there and the
  // last event is at 2.4, the trace lags by 0.6 s, which passes.
  const double before_kill =
      std::chrono::duration<double>(killed - not_there).count() - trace->events.back().time;
  EXPECT_LT(before_kill, 1.0);
}

// A trace that cannot be read or is none gives status 1, wrong arguments give 2. The third case
// names a bad trace as well, yet must end with 2: the arguments are judged first.
TEST(TraceOnPty, ReplayRefusesWhatItCannotPlay) {
  test::TempDir dir;
  dir.Write("bad.trace", "no trace\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--replay=missing.trace"}, 1, "Aufzeichnung unlesbar: Datei lässt sich nicht"},
      {{"--replay=bad.trace"}, 1, "keine Kelvane-Aufzeichnung"},
      {{"--replay=bad.trace", "KV3"}, 2, "--replay=DATEI steht allein"},
      {{"--fast"}, 2, "--replay=DATEI steht allein"},
  };
  for (const auto& c : cases) {
    const test::ProgramResult r = test::RunProgram(test::kSimProgram, c.args, dir.path().string());
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kv

#endif
