// The progress of upload-tables and update-program: plain lines for a log, one line redrawn in
// place on a terminal, nothing with --quiet; the messages stay in every case.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

#include "kvtool/progress_line.h"
#include "support/in_process_kvtool.h"
#include "support/temp_dir.h"
#include "update/program_fixtures.h"

// Runs table uploads and program updates and looks in the error stream for the marks of each
// progress style: line ends with ">>" for a log, a carriage return and an erase sequence for a
// terminal. The in-process tests choose the style through err_terminal, and one test checks the
// text of the live line directly. The last test starts the built program with its error stream on
// a pseudo-terminal, so that the program's own detection is exercised too.
extern char** environ;

namespace kv {
namespace {

const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";
// The carriage return goes back to the start of the line, and the bracket is the first character
// of the live text, so the pair marks one redraw.
const char kRedraw[] = "\r[";
// Erases from the cursor to the end of the line, so that a shorter text leaves nothing of a longer
// one behind.
const char kEraseRest[] = "\x1b[K";

std::vector<std::string> Upload(const std::string& device) {
  return {"upload-tables",    kData + "good.mes", kData + "good.par",
          kData + "good.zuo", "--port",           device};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(KvtoolProgress, PlainLinesWithoutATerminalOneRedrawnLineOnOneNothingWhenQuiet) {
  struct Case {
    const char* what;
    bool terminal;
    bool quiet;
  };
  const Case cases[] = {{"log", false, false},
                        {"terminal", true, false},
                        {"quiet log", false, true},
                        {"quiet terminal", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::InProcessKvtool kvtool;
    kvtool.err_terminal = c.terminal;
    std::vector<std::string> args = Upload("sim:KV3");
    if (c.quiet) {
      args.push_back("--quiet");
    }
    const auto r = kvtool.Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The message stays.
    EXPECT_TRUE(Has(r.err, "Tabellenupdate erfolgreich abgeschlossen!\n\n")) << r.err;
    // At most one of the two is true, and with --quiet neither is. Each check compares with such a
    // flag, so it also proves that the other style's marks are absent.
    const bool plain = !c.terminal && !c.quiet;
    const bool live = c.terminal && !c.quiet;
    // A log keeps a line per mark, as ever.
    EXPECT_EQ(Has(r.err, "\n>>  "), plain) << r.err;
    // Both styles write this line and the block count, so these two checks depend on quiet alone.
    EXPECT_EQ(Has(r.err, "Messstellentabelle wird geladen ... O.K.!\n"), !c.quiet) << r.err;
    EXPECT_EQ(Has(r.err, "Blöcken"), !c.quiet) << r.err;
    // A terminal gets the bar drawn over itself, with its percent, ending whole.
    EXPECT_EQ(Has(r.err, kRedraw), live) << r.err;
    EXPECT_EQ(Has(r.err, kEraseRest), live) << r.err;
    EXPECT_EQ(Has(r.err, "\r[100 %] 64 von 64 Blöcken, "), live) << r.err;
    if (live) {
      // The box starts on a line of its own.
      EXPECT_TRUE(Has(r.err, std::string(kEraseRest) + "\nTabellenupdate erfolgreich")) << r.err;
    }
  }
}

TEST(KvtoolProgress, AMessageDuringTheTransferStartsOnALineOfItsOwn) {
  test::InProcessKvtool kvtool;
  kvtool.err_terminal = true;
  const auto r = kvtool.Run(Upload("sim:KV3?mode=update&refuse=30"));
  EXPECT_EQ(r.status, 1);
  const std::size_t box = r.err.find("Abbruch");
  ASSERT_NE(box, std::string::npos) << r.err;
  // The four bytes in front of the box are the three of the erase sequence and a newline: the live
  // line is finished before the message starts.
  EXPECT_EQ(r.err.substr(box - 4, 4), std::string(kEraseRest) + "\n") << r.err;
  EXPECT_LT(r.err.find(kRedraw), box);
}

TEST(KvtoolProgress, ProgramUpdateShowsItsPagesTheSameWay) {
  test::InProcessKvtool kvtool;
  kvtool.err_terminal = true;
  kvtool.dir.Write("fw.pr3",
                   test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 7))));
  const std::string program = kvtool.dir.File("fw.pr3");
  const auto r = kvtool.Run({"update-program", program, "--yes", "--port", "sim:KV3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "Seiten")) << r.err;
  EXPECT_TRUE(Has(r.err, kRedraw)) << r.err;
  EXPECT_FALSE(Has(r.err, "\n>>  ")) << r.err;
  EXPECT_TRUE(Has(r.err, "Programmupdate erfolgreich abgeschlossen!")) << r.err;

  // The same tool is used again with err_terminal still set, so it is --quiet alone that removes
  // the page display.
  const auto quiet =
      kvtool.Run({"update-program", program, "--yes", "--quiet", "--port", "sim:KV3"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_FALSE(Has(quiet.err, "Seiten")) << quiet.err;
  EXPECT_TRUE(Has(quiet.err, "Programmupdate erfolgreich abgeschlossen!")) << quiet.err;
}

TEST(KvtoolProgress, TheLiveTextLeadsWithThePercent) {
  // The first two numbers are the amount done and the total. The percent is cut off, not rounded:
  // 37 of 128 is 28.9 and shows as 28. A total of 0 gives 0 percent instead of a division by zero.
  // The number is padded to three places, so the text after it does not shift.
  const std::pair<ProgressBar, const char*> cases[] = {
      {{0, 64, "0 von 64 Blöcken, 0:00 vergangen", true},
       "[  0 %] 0 von 64 Blöcken, 0:00 vergangen"},
      {{37, 128, "37 von 128 Seiten", true}, "[ 28 %] 37 von 128 Seiten"},
      {{64, 64, "64 von 64 Blöcken", true}, "[100 %] 64 von 64 Blöcken"},
      {{0, 0, "leer", true}, "[  0 %] leer"},
  };
  for (const auto& [bar, text] : cases) {
    EXPECT_EQ(ProgressLine::LiveText(bar), text);
  }
}

// The built kvtool with its error stream on a pseudo-terminal, so that it finds a terminal there
// itself; what it wrote there, until it ended.
struct TerminalRun {
  // Stays -1 when the program could not be started, and is set to -1 when a signal ended it.
  int status = -1;
  std::string err;
};

// The child gets the slave side as its error stream while this process collects everything from
// the master side. The exit status is fetched after the reading has ended.
TerminalRun RunWithErrOnTerminal(const std::vector<std::string>& args, const std::string& dir) {
  TerminalRun run;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return run;
  }
  const std::string program = KV_BINARY_DIR "/app/kvtool/kvtool";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they were added. The slave has to be
  // duplicated onto 2 before its original descriptor is closed. Input and output go to /dev/null,
  // which leaves the error stream as the only terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, slave);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The pointers refer to the strings of program and args, which both outlive the spawn call. The
  // list must end with a null pointer.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool started =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // This process must give up its own slave descriptor, or the terminal would still have a writer
  // after the child has ended and the read below would not report the end.
  close(slave);
  if (started) {
    // Until the program's end closes the terminal's last writer (read gives EIO), within 60 s.
    for (int waited = 0; waited < 600;) {
      pollfd watch{master, POLLIN, 0};
      const int ready = poll(&watch, 1, 100);
      if (ready == 0) {
        ++waited;
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      // A hang-up also makes poll return a positive number, so the end shows here, as a failed or
      // empty read.
      if (n <= 0) {
        break;
      }
      run.err.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(master);
  return run;
}

TEST(KvtoolProgressOnPty, TheProgramFindsTheTerminalAndRedrawsInPlace) {
  test::TempDir dir;
  // On the update line from the start, refused after a few blocks: a short run.
  std::vector<std::string> args = Upload("sim:KV3?mode=update&refuse=30");
  const TerminalRun run = RunWithErrOnTerminal(args, dir.path().string());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.err, kRedraw)) << run.err;
  // A terminal by default turns "\n" into "\r\n" on output, so these checks look for single marks
  // and not for a mark followed by a newline.
  EXPECT_TRUE(Has(run.err, kEraseRest)) << run.err;
  EXPECT_FALSE(Has(run.err, ">>  ")) << run.err;  // no log lines
  EXPECT_TRUE(Has(run.err, "Abbruch")) << run.err;
}

}  // namespace
}  // namespace kv
