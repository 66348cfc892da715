/*
 * Runs a child program to its end and returns its exit status and both output streams. The streams
 * go to files in a temporary folder instead of pipes, so the child cannot block on a full pipe
 * while the parent does nothing but wait. The files are read back once the child has ended, before
 * the folder is removed on return. The wait has no time limit.
 */
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace kv::test {

struct ProgramResult {
  // Stays -1 too when the program could not be started.
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program in a working directory with stdin from /dev/null and collects its output. With
// `environment` ("NAME=value" each) the program gets that environment instead of ours.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& work_dir,
                                const std::vector<std::string>* environment = nullptr) {
  TempDir capture;
  const std::string out_path = capture.File("out");
  const std::string err_path = capture.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The child carries out these actions in order before it executes the program, so a relative
  // program path is looked up from work_dir.
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // An empty list, unlike nullptr, starts the program with no variables at all.
  if (environment != nullptr) {
    for (const std::string& e : *environment) {
      envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
  }
  pid_t pid = 0;
  ProgramResult result;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                  environment != nullptr ? envp.data() : environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; death by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = capture.Read("out");
  result.err = capture.Read("err");
  return result;
}

}  // namespace kv::test
