#pragma once
// kelvane-sim started as a program, for the tests that go through a real pseudo-terminal.
#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace kv::test {

inline const char* const kSimProgram = KV_BINARY_DIR "/app/kelvane-sim/kelvane-sim";

// kelvane-sim with its stdout on a pipe; killed at the end of the test.
class SimProgram {
 public:
  // With err_path, its standard error goes into that file.
  explicit SimProgram(std::vector<std::string> args, const std::string& err_path = "") {
    int out[2];
    if (pipe(out) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (!err_path.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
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
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) {
      close(stdout_);
    }
  }
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  bool Started() const { return pid_ > 0; }

  // The next line it prints, without its line end; empty after 10 s or at its end.
  std::string ReadLine() {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stdout_ >= 0 && std::chrono::steady_clock::now() < end) {
      pollfd watch{stdout_, POLLIN, 0};
      if (poll(&watch, 1, 100) <= 0) {
        continue;
      }
      char c = 0;
      if (read(stdout_, &c, 1) != 1) {
        break;
      }
      if (c == '\n') {
        return line;
      }
      line += c;
    }
    return line;
  }

  // The first line it prints is the terminal's path.
  std::string TerminalPath() { return ReadLine(); }

  // Sends the signal and returns the exit status, or -1 when it did not end normally.
  int End(int signal) {
    kill(pid_, signal);
    return Wait();
  }
  // The exit status once it ends by itself within `seconds`; -2 when it is still running then.
  int WaitFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      poll(nullptr, 0, 20);
    }
    return -2;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

}  // namespace kv::test

#endif
