// kelvane-sim: a simulated Kelvane on a pseudo-terminal. Prints the terminal's path on stdout
// and answers there until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/clock.h"
#include "base/errors.h"
#include "base/file_io.h"
#include "sim/pty_server.h"
#include "sim/sim_config.h"
#include "sim/sim_replay.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnEndingSignal(int /*signal*/) {
  g_stop = 1;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: kelvane-sim [--link=PATH] [--tables=FILE] [--program=FILE]\n"
         "                  [--line-time] [--log]\n"
         "                  [sim:]MODEL[?OPTION&...] [OPTION ...]\n"
         "       kelvane-sim --replay=FILE [--fast] [--link=PATH] [--line-time]\n"
         "\n"
         "Serves a simulated Kelvane on a pseudo-terminal, prints the terminal's path on\n"
         "stdout and answers there until it gets SIGTERM or SIGINT.\n"
         "\n"
         "--link=PATH     keeps a symbolic link PATH to the terminal being served (also\n"
         "                after a dropped line); removed at the end\n"
         "--tables=FILE   writes the 16384 bytes of table memory to FILE at the end\n"
         "--program=FILE  writes the program memory (32768 bytes, 65536 for a KV 3) to\n"
         "                FILE at the end\n"
         "--line-time     the bytes a program writes reach the device at the pace of the\n"
         "                line, as on a serial line, not all at once\n"
         "--log           writes every unit the device takes, with its step, to stderr\n"
         "--replay=FILE   plays the device of a line trace (kvtool --trace, kelvane --trace)\n"
         "                back: answers the program's writes as the trace did, reports the\n"
         "                first difference on stderr and then answers nothing. Exits 0 when\n"
         "                the program closes the port after the whole trace matched, else 1\n"
         "                at that closing or after 30 s of silence (see docs/trace.md)\n"
         "--fast          with --replay: answers at once instead of after the trace's delays\n"
         "\n"
         "MODEL   KV1, KV2, KV3 or MODEM (default KV3)\n"
         "OPTION  line=BAUDPARITY      dialogue line, e.g. 4800E (default 9600E, MODEM 9600O)\n"
         "        ident=none           answers \"K\" with \"N\" + CR\n"
         "        level=TEXT           software level in the identity\n"
         "        mode=update          starts in update mode\n"
         "        values=FILE          the measured values it serves, one a line:\n"
         "                             OFFICE POINT PARAMETER MARK VALUE\n"
         "        silent=STEPS  refuse=STEPS  drop=STEPS  badcheck=STEPS  corrupt=STEPS\n"
         "        garbage=STEPS[:TEXT]  extra=STEPS[:TEXT]  wait=STEPS:COUNT  delay=STEPS:MS\n"
         "STEPS   * or step numbers, e.g. 1,2; TEXT may hold %XX for any byte.\n"
         "\n"
         "A pseudo-terminal keeps only the baud rate and odd parity of the settings a\n"
         "program applies: even parity looks like no parity, 7 data bits like 8. So the\n"
         "device hears every program that uses its baud rate and not odd parity when it\n"
         "listens on even parity. After a dropped line it serves a new terminal and prints\n"
         "that path too.\n"
         "\n"
         "Example: kelvane-sim KV3 line=4800E silent=1\n";
}

// Points the link at the terminal: a new link beside it, renamed over the old one, so a program
// that opens the link finds either terminal, never nothing.
void PointLink(const std::string& link, const std::string& target) {
  struct stat existing {};
  if (lstat(link.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
    throw kv::PortError("kelvane-sim: " + link + " exists and is no link");
  }
  const std::string fresh = link + ".new" + std::to_string(getpid());
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0 ||
      std::rename(fresh.c_str(), link.c_str()) != 0) {
    unlink(fresh.c_str());
    throw kv::PortError("kelvane-sim: cannot make the link " + link);
  }
}

// "--NAME=VALUE" or "--NAME VALUE"; true when arg is that option.
bool TakeOption(const std::string& name, int argc, char** argv, int& i, std::string& value) {
  const std::string arg = argv[i];
  const std::string flag = "--" + name;
  if (arg.rfind(flag + "=", 0) == 0) {
    value = arg.substr(flag.size() + 1);
    return true;
  }
  if (arg == flag && i + 1 < argc) {
    value = argv[++i];
    return true;
  }
  return false;
}

// Silence after which a replay that went wrong, or stopped short of its end, gives up.
constexpr double kReplaySilence = 30.0;

// kelvane-sim --replay: the device of a trace on a pseudo-terminal.
int RunReplay(const std::string& file, bool fast, bool line_time, const std::string& link) {
  kv::SteadyClock clock;
  kv::ReplayDevice replay(kv::ReplayDevice::ReadTraceFile(file), fast, kv::LineSight::kBaudAndOdd,
                          [](const std::string& message) { std::cerr << message << std::endl; });
  kv::PtyServer server(replay, clock);
  server.EmulateLineTime(line_time);
  if (!link.empty()) {
    PointLink(link, server.path());
  }
  std::cout << server.path() << std::endl;
  std::cerr << "kelvane-sim: replay of " << file << " on " << server.path() << std::endl;
  replay.Start(clock.Now());
  bool program_came = false;
  int status = 0;
  const auto stop = [&] {
    if (g_stop != 0) {
      return true;
    }
    const bool has_line = server.ProgramHasLine();
    program_came = program_came || has_line;
    const bool closed = program_came && !has_line;
    const bool silent = clock.Now() - replay.last_heard() >= kReplaySilence;
    if (replay.difference()) {
      status = 1;
      return closed || silent;
    }
    if (closed && replay.Finished()) {
      status = 0;
      return true;
    }
    if (closed && silent) {
      std::cerr << "kelvane-sim: replay ended short of the trace; waiting for " << replay.Waiting()
                << std::endl;
      status = 1;
      return true;
    }
    return false;
  };
  // Short wake-ups, so the program's closing of the port is seen at once.
  server.Serve(
      stop,
      [&link](const std::string& path) {
        if (!link.empty()) {
          PointLink(link, path);
        }
        std::cout << path << std::endl;
      },
      0.05);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  std::string link;
  std::string tables_file;
  std::string program_file;
  bool line_time = false;
  bool log = false;
  std::string replay_file;
  bool fast = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (arg == "--line-time") {
      line_time = true;
      continue;
    }
    if (arg == "--log") {
      log = true;
      continue;
    }
    if (arg == "--fast") {
      fast = true;
      continue;
    }
    if (TakeOption("link", argc, argv, i, link) ||
        TakeOption("tables", argc, argv, i, tables_file) ||
        TakeOption("program", argc, argv, i, program_file) ||
        TakeOption("replay", argc, argv, i, replay_file)) {
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      std::cerr << "kelvane-sim: unknown option " << arg << "\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
    if (name.empty()) {
      // Options alone are for the default model.
      const auto eq = arg.find('=');
      name = eq != std::string::npos && eq < arg.find('?') ? "KV3?" + arg : arg;
    } else {
      name += (name.find('?') == std::string::npos ? "?" : "&") + arg;
    }
  }
  if (!replay_file.empty() || fast) {
    if (replay_file.empty() || !name.empty() || !tables_file.empty() || !program_file.empty()) {
      std::cerr << "kelvane-sim: --replay=FILE stands alone (with --fast, --link, --line-time)\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction on_end {};
    on_end.sa_handler = OnEndingSignal;
    sigemptyset(&on_end.sa_mask);
    sigaction(SIGTERM, &on_end, nullptr);
    sigaction(SIGINT, &on_end, nullptr);
    int status = 1;
    try {
      status = RunReplay(replay_file, fast, line_time, link);
    } catch (const kv::PortError& e) {
      std::cerr << e.what() << "\n";
    }
    if (!link.empty()) {
      unlink(link.c_str());
    }
    return status;
  }
  if (name.empty()) {
    name = "KV3";
  }

  std::string error;
  auto config = kv::ParseSimName(name, false, &error);
  if (!config) {
    std::cerr << "kelvane-sim: " << error << "\n\n";
    PrintUsage(std::cerr);
    return 2;
  }
  // A program opens the terminal itself; its opening cannot be made to fail from here.
  auto& faults = config->faults;
  faults.erase(
      std::remove_if(faults.begin(), faults.end(),
                     [](const kv::SimFault& f) { return f.kind == kv::SimFaultKind::kOpenFail; }),
      faults.end());

  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int status = 0;
  try {
    kv::SteadyClock clock;
    kv::PtyServer server(*config, clock);
    server.EmulateLineTime(line_time);
    server.LogUnits(log ? &std::cerr : nullptr);
    if (!link.empty()) {
      PointLink(link, server.path());
    }
    std::cout << server.path() << std::endl;
    const kv::LineSettings& line = config->line;
    std::cerr << "kelvane-sim: " << kv::DeviceType(config->model) << " on " << server.path()
              << " at " << line.baud << "," << line.parity << ",7,1" << std::endl;
    try {
      server.Serve([] { return g_stop != 0; },
                   [&link](const std::string& path) {
                     if (!link.empty()) {
                       PointLink(link, path);
                     }
                     std::cout << path << std::endl;
                   });
    } catch (const kv::PortError& e) {
      std::cerr << e.what() << "\n";
      status = 1;
    }
    // What the device received, also after a failure of the terminal.
    if (!tables_file.empty()) {
      kv::WriteFileAtomically(tables_file, server.device().table_memory());
    }
    if (!program_file.empty()) {
      kv::WriteFileAtomically(program_file, server.device().program_memory());
    }
  } catch (const kv::PortError& e) {
    std::cerr << e.what() << "\n";
    status = 1;
  } catch (const kv::FileError& e) {
    std::cerr << "kelvane-sim: " << e.what() << "\n";
    status = 1;
  }
  if (!link.empty()) {
    unlink(link.c_str());
  }
  return status;
}
