// kelvane-sim: a simulated Kelvane on a pseudo-terminal. Prints the terminal's path on stdout
// and answers there until SIGTERM or SIGINT.
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string>

#include "base/clock.h"
#include "base/errors.h"
#include "sim/pty_server.h"
#include "sim/sim_config.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnEndingSignal(int /*signal*/) {
  g_stop = 1;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: kelvane-sim [sim:]MODEL[?OPTION&...] [OPTION ...]\n"
         "\n"
         "Serves a simulated Kelvane on a pseudo-terminal, prints the terminal's path on\n"
         "stdout and answers there until it gets SIGTERM or SIGINT.\n"
         "\n"
         "MODEL   KV1, KV2, KV3 or MODEM (default KV3)\n"
         "OPTION  line=BAUDPARITY      dialogue line, e.g. 4800E (default 9600E)\n"
         "        ident=none           answers \"K\" with \"N\" + CR\n"
         "        level=TEXT           software level in the identity\n"
         "        silent=STEPS  refuse=STEPS  drop=STEPS\n"
         "        garbage=STEPS[:TEXT]  extra=STEPS[:TEXT]  wait=STEPS:COUNT\n"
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

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (name.empty()) {
      // Options alone are for the default model.
      const auto eq = arg.find('=');
      name = eq != std::string::npos && eq < arg.find('?') ? "KV3?" + arg : arg;
    } else {
      name += (name.find('?') == std::string::npos ? "?" : "&") + arg;
    }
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

  try {
    kv::SteadyClock clock;
    kv::PtyServer server(*config, clock);
    std::cout << server.path() << std::endl;
    const kv::LineSettings& line = config->line;
    std::cerr << "kelvane-sim: " << kv::DeviceType(config->model) << " on " << server.path()
              << " at " << line.baud << "," << line.parity << ",7,1" << std::endl;
    server.Serve([] { return g_stop != 0; },
                 [](const std::string& path) { std::cout << path << std::endl; });
  } catch (const kv::PortError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
