// End to end: the connection test through the real Qt serial port against kelvane-sim on a
// pseudo-terminal, in real time.
#if !defined(_WIN32)

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/qt_event_pump.h"
#include "link/connection_test.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/recording_comm.h"
#include "link/routed_comm.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kv {
namespace {

const char* const kSimProgram = KV_BINARY_DIR "/app/kelvane-sim/kelvane-sim";

// A Ui that records its boxes and really waits.
class WaitingUi final : public Ui {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    messages.push_back(text);
    return true;
  }
  void ShowModal(Window& window) override {
    window.Load();
    window.Activate();
  }
  void Yield(double max_sleep_seconds) override { pump_.Yield(max_sleep_seconds); }
  std::vector<std::string> messages;

 private:
  QtEventPump pump_;
};

// kelvane-sim with its stdout on a pipe; killed at the end of the test.
class SimProgram {
 public:
  explicit SimProgram(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    args.insert(args.begin(), kSimProgram);
    std::vector<char*> argv;
    for (std::string& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kSimProgram, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = out[0];
  }
  ~SimProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) {
      close(stdout_);
    }
  }
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // The first line it prints: the terminal's path. Empty when nothing comes within 10 s.
  std::string TerminalPath() {
    std::string line;
    for (int waited = 0; pid_ > 0 && waited < 100;) {
      pollfd watch{stdout_, POLLIN, 0};
      if (poll(&watch, 1, 100) <= 0) {
        ++waited;
        continue;
      }
      char c = 0;
      if (read(stdout_, &c, 1) != 1 || c == '\n') {
        break;
      }
      line += c;
    }
    return line;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

TEST(ConnectionTestOnPty, FindsTheDeviceAt4800EvenThroughTheSerialPort) {
  test::QtApp();
  SimProgram sim({"KV3", "line=4800E"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "kelvane-sim printed: " << path;

  test::TempDir dir;
  PortMap ports(dir.File("KVPORTS.CFG"));
  ports.Override(1, path);
  RoutedComm due(ports,
                 [](const std::string& device) { return std::make_unique<QtCommControl>(device); });
  test::RecordingComm comm(due);
  SteadyClock clock;
  WaitingUi ui;
  Settings settings;
  settings.BaudRate = "9600";
  settings.Parity = "O";
  ConnectionTest test(comm, settings, clock, ui);

  EXPECT_TRUE(test.DetectLine());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(comm.openings,
            (std::vector<std::string>{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1"}));
  EXPECT_EQ(settings.BaudRate, "4800");
  EXPECT_EQ(settings.Parity, "E");
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.DeviceIdent.size(), 21u);
  EXPECT_EQ(settings.DeviceIdent.substr(0, 5), "KV 3 ");
  EXPECT_FALSE(comm.IsOpen());
}

}  // namespace
}  // namespace kv

#endif
