// kelvane-sim: a simulated Kelvane on a pseudo-terminal. Prints the terminal's path on stdout
// and answers there until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "base/clock.h"
#include "base/errors.h"
#include "base/file_io.h"
#include "base/version.h"
#include "sim/pty_server.h"
#include "sim/sim_config.h"
#include "sim/sim_replay.h"

namespace {

// Written by the signal handler and polled by the stop functions given to Serve; volatile
// sig_atomic_t is a type that a handler may set while the main flow reads it.
volatile std::sig_atomic_t g_stop = 0;

// Sets the flag and nothing more, because stream output and file writing are not allowed in a
// handler. The work at the end runs in the normal flow once Serve has returned.
extern "C" void OnEndingSignal(int /*signal*/) {
  g_stop = 1;
}

// The stream depends on the caller: standard output for --help, which ends with 0, and the error
// output after a wrong command line, which ends with 2.
void PrintUsage(std::ostream& out) {
  out << "Aufruf: kelvane-sim [--link=PFAD] [--tables=DATEI] [--program=DATEI]\n"
         "                   [--line-time] [--log] [--delays]\n"
         "                   [sim:]MODELL[?OPTION&...] [OPTION ...]\n"
         "  oder: kelvane-sim --replay=DATEI [--fast] [--link=PFAD] [--line-time]\n"
         "\n"
         "Stellt eine simulierte Kelvane an einem Pseudo-Terminal bereit, gibt den Pfad\n"
         "des Terminals auf der Standardausgabe aus und antwortet dort, bis SIGTERM oder\n"
         "SIGINT kommt.\n"
         "\n"
         "--link=PFAD      hält einen symbolischen Link PFAD auf das bediente Terminal\n"
         "                 (auch nach einer unterbrochenen Leitung); am Ende entfernt\n"
         "--tables=DATEI   schreibt am Ende die 16384 Bytes des Tabellenspeichers in DATEI\n"
         "--program=DATEI  schreibt am Ende den Programmspeicher (32768 Bytes, bei KV 3\n"
         "                 65536) in DATEI\n"
         "--line-time      die Bytes, die ein Programm schreibt, erreichen das Gerät im\n"
         "                 Takt der Leitung wie auf einer seriellen Leitung, nicht alle\n"
         "                 auf einmal\n"
         "--log            schreibt jede Einheit, die das Gerät annimmt, mit ihrem Schritt\n"
         "                 auf die Fehlerausgabe\n"
         "--delays         gibt am Ende auf der Standardausgabe die Sekunden aus, die das\n"
         "                 Gerät vor seinen Antworten selbst gewartet hat (Umschaltzeiten,\n"
         "                 Löschen, Umschaltung, Fehlerwartezeiten): \"delays SEKUNDEN\"\n"
         "--replay=DATEI   spielt das Gerät einer Leitungsaufzeichnung (kvtool --trace,\n"
         "                 kelvane --trace) ab: beantwortet die Schreibvorgänge des\n"
         "                 Programms wie aufgezeichnet, meldet die erste Abweichung auf\n"
         "                 der Fehlerausgabe und antwortet danach nicht mehr.\n"
         "                 Rückgabewert 0, wenn das Programm den Port schließt, nachdem\n"
         "                 die ganze Aufzeichnung gepasst hat, sonst 1 bei diesem\n"
         "                 Schließen oder nach 30 s Stille (siehe docs/trace.md)\n"
         "--fast           mit --replay: antwortet sofort statt nach den Pausen der\n"
         "                 Aufzeichnung\n"
         "--help           diese Hilfe\n"
         "--version        die Versionsnummer\n"
         "\n"
         "MODELL  KV1, KV2, KV3 oder MODEM (Vorgabe KV3)\n"
         "OPTION  line=BAUDPARITÄT     Dialogleitung, z. B. 4800E (Vorgabe 9600E, MODEM\n"
         "                             9600O)\n"
         "        ident=none           beantwortet \"K\" mit \"N\" + CR\n"
         "        level=TEXT           Softwarestand in der Kennung\n"
         "        mode=update          startet im Update-Modus\n"
         "        values=DATEI         die Messwerte, die es liefert, einer je Zeile:\n"
         "                             AMT MESSSTELLE PARAMETER KENNUNG WERT\n"
         "        silent=SCHRITTE  refuse=SCHRITTE  drop=SCHRITTE  badcheck=SCHRITTE\n"
         "        corrupt=SCHRITTE  garbage=SCHRITTE[:TEXT]  extra=SCHRITTE[:TEXT]\n"
         "        wait=SCHRITTE:ANZAHL  delay=SCHRITTE:MS\n"
         "SCHRITTE  * oder Schrittnummern, z. B. 1,2; TEXT darf %XX für jedes Byte\n"
         "          enthalten.\n"
         "\n"
         "Ein Pseudo-Terminal behält von den Leitungseinstellungen eines Programms nur\n"
         "die Baudrate und ungerade Parität: gerade Parität sieht aus wie keine, 7\n"
         "Datenbits wie 8. Das Gerät hört also jedes Programm, das seine Baudrate und\n"
         "nicht ungerade Parität benutzt, wenn es auf gerader Parität hört. Nach einer\n"
         "unterbrochenen Leitung bedient es ein neues Terminal und gibt auch dessen Pfad\n"
         "aus.\n"
         "\n"
         "Beispiel: kelvane-sim KV3 line=4800E silent=1\n";
}

// Points the link at the terminal: a new link beside it, renamed over the old one, so a program
// that opens the link finds either terminal, never nothing.
void PointLink(const std::string& link, const std::string& target) {
  struct stat existing {};
  // lstat looks at the name itself and does not follow it, so an old link still counts as a link
  // when its terminal is gone, and can be replaced.
  if (lstat(link.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
    throw kv::PortError("kelvane-sim: " + link + " gibt es schon und ist kein Link");
  }
  // The process number keeps two simulators with the same link path from using the same temporary
  // name. It must lie in the link's own folder, since rename does not work across file systems.
  const std::string fresh = link + ".new" + std::to_string(getpid());
  // symlink fails on a name that exists, so a leftover from an earlier process with the same
  // number is cleared first. Finding none is the usual case, hence the ignored result.
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0 ||
      std::rename(fresh.c_str(), link.c_str()) != 0) {
    unlink(fresh.c_str());
    throw kv::PortError("kelvane-sim: der Link " + link + " lässt sich nicht anlegen");
  }
}

// "--NAME=VALUE" or "--NAME VALUE"; true when arg is that option.
bool TakeOption(const std::string& name, int argc, char** argv, int& i, std::string& value) {
  const std::string arg = argv[i];
  const std::string flag = "--" + name;
  // "--link=a" gives "a". "--link=" also counts as taken, with an empty value, which main rejects
  // after its loop.
  if (arg.rfind(flag + "=", 0) == 0) {
    value = arg.substr(flag.size() + 1);
    return true;
  }
  // The separate form advances the caller's index, so main's loop does not see the value as an
  // argument of its own. A flag in last place has no value and returns false, which main then
  // reports.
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
  // A pseudo-terminal keeps only the baud rate and odd parity of a program's settings, so the
  // replay is told to go by these alone. It is declared before the server, which works on it, and
  // so outlives it.
  kv::ReplayDevice replay(kv::ReplayDevice::ReadTraceFile(file), fast, kv::LineSight::kBaudAndOdd,
                          [](const std::string& message) { std::cerr << message << std::endl; });
  kv::PtyServer server(replay, clock);
  server.EmulateLineTime(line_time);
  // The link is set before the path is printed, so whoever waits for the output finds the link
  // already in place.
  if (!link.empty()) {
    PointLink(link, server.path());
  }
  // Standard output carries only paths here, one per line, and the readable message goes to the
  // error output. std::endl flushes, so a script reading through a pipe gets the path at once.
  std::cout << server.path() << std::endl;
  std::cerr << "kelvane-sim: Wiedergabe von " << file << " an " << server.path() << std::endl;
  replay.Start(clock.Now());
  // Before the first opening the line is also absent, which would look like a closed port. Once
  // set, this stays set, so only an absence after a program has been there counts as closing.
  bool program_came = false;
  int status = 0;
  // Polled by Serve; true ends the replay, and status then holds the exit code. The order matters:
  // a recorded difference is tested before Finished, so it gives 1 however far the trace has come.
  const auto stop = [&] {
    if (g_stop != 0) {
      return true;
    }
    const bool has_line = server.ProgramHasLine();
    program_came = program_came || has_line;
    const bool closed = program_came && !has_line;
    const bool silent = clock.Now() - replay.last_heard() >= kReplaySilence;
    // The program is not cut off at the difference: serving goes on until it closes the port or 30
    // s pass without a byte heard. Status is 1 from this poll on, so a signal arriving later still
    // returns 1.
    if (replay.difference()) {
      status = 1;
      return closed || silent;
    }
    if (closed && replay.Finished()) {
      status = 0;
      return true;
    }
    // Closing early is not yet the end, because a program may close and reopen the port within one
    // trace. If it reopens after 5 s, closed turns false and the replay goes on; after 30 s of
    // silence it fails. While the port stays open and nothing differs, there is no time limit.
    if (closed && silent) {
      std::cerr << "kelvane-sim: Wiedergabe vor dem Ende der Aufzeichnung beendet; erwartet wurde "
                << replay.Waiting() << std::endl;
      status = 1;
      return true;
    }
    return false;
  };
  // Short wake-ups, so the program's closing of the port is seen at once.
  server.Serve(
      stop,
      [&link](const std::string& path) {
        // Called with the path of a terminal that takes the place of the earlier one; the link is
        // moved first, then the path is told, as at the start.
        if (!link.empty()) {
          PointLink(link, path);
        }
        std::cout << path << std::endl;
      },
      0.05);
  return status;
}

}  // namespace

// Reads the arguments into a device name and file options, then either replays a trace or serves a
// simulated device until a signal comes. Returns 2 for a wrong command line, 1 for a failure while
// running or a replay that did not match, otherwise 0.
int main(int argc, char** argv) {
  std::string name;
  std::string link;
  std::string tables_file;
  std::string program_file;
  bool line_time = false;
  bool log = false;
  bool delays = false;
  std::string replay_file;
  bool fast = false;
  std::set<std::string> given;  // the file options given, so an empty name is told
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "kelvane-sim (Wartung Kelvane) " << kv::kProgramVersion << "\n";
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
    if (arg == "--delays") {
      delays = true;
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
      // arg was copied before TakeOption could move the index, so it still holds the option.
      // Cutting at "=" makes "--link=x" and "--link x" both count as "--link", the spelling looked
      // up after the loop.
      given.insert(arg.substr(0, arg.find('=')));
      continue;
    }
    // TakeOption declines an exact option name only when no argument follows, so a match here
    // means that the value is missing.
    const char* const valued[] = {"link", "tables", "program", "replay"};
    const auto named = [&arg](const char* option) { return arg == std::string("--") + option; };
    if (std::any_of(std::begin(valued), std::end(valued), named)) {
      std::cerr << "kelvane-sim: " << arg << " braucht einen Wert\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
    if (arg.rfind("--", 0) == 0) {
      std::cerr << "kelvane-sim: unbekannte Option: " << arg.substr(0, arg.find('=')) << "\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
    if (name.empty()) {
      // Options alone are for the default model.
      const auto eq = arg.find('=');
      // An "=" ahead of any "?" marks an option without a model: "line=4800E" becomes
      // "KV3?line=4800E". In "KV2?line=4800E" the "?" comes first, so the name stays as it is;
      // find gives npos, the largest value, when there is no "?".
      name = eq != std::string::npos && eq < arg.find('?') ? "KV3?" + arg : arg;
    } else {
      // Further arguments are joined into the one-string form that ParseSimName reads: KV3
      // line=4800E silent=1 becomes "KV3?line=4800E&silent=1".
      name += (name.find('?') == std::string::npos ? "?" : "&") + arg;
    }
  }
  const std::pair<const char*, const std::string*> files[] = {{"--link", &link},
                                                              {"--tables", &tables_file},
                                                              {"--program", &program_file},
                                                              {"--replay", &replay_file}};
  // Later code takes an empty string as "option not given", so "--tables=" would silently write
  // nothing; the set of given options tells the two cases apart.
  for (const auto& [option, value] : files) {
    if (value->empty() && given.count(option) != 0) {
      std::cerr << "kelvane-sim: leerer Dateiname für " << option << "\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
  }
  // --fast leads here too, so that using it without --replay is refused instead of ignored.
  if (!replay_file.empty() || fast) {
    if (replay_file.empty() || !name.empty() || !tables_file.empty() || !program_file.empty()) {
      std::cerr << "kelvane-sim: --replay=DATEI steht allein (mit --fast, --link, --line-time)\n\n";
      PrintUsage(std::cerr);
      return 2;
    }
    // Without this, printing a path to a pipe whose reader has gone would kill the process on the
    // spot; now only the write fails.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction on_end {};
    on_end.sa_handler = OnEndingSignal;
    sigemptyset(&on_end.sa_mask);
    sigaction(SIGTERM, &on_end, nullptr);
    sigaction(SIGINT, &on_end, nullptr);
    // Stays 1 when RunReplay throws and so never returns a status.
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
  // Reached with an empty name only when neither a model nor an option of the device was given;
  // the loop has already put KV3 before options that stand alone.
  if (name.empty()) {
    name = "KV3";
  }

  std::string error;
  auto config = kv::ParseSimName(name, false, &error);
  if (!config) {
    std::cerr << "kelvane-sim: ungültiges Gerät \"" << name << "\": " << error << "\n\n";
    PrintUsage(std::cerr);
    return 2;
  }
  // A program opens the terminal itself; its opening cannot be made to fail from here.
  auto& faults = config->faults;
  faults.erase(
      std::remove_if(faults.begin(), faults.end(),
                     [](const kv::SimFault& f) { return f.kind == kv::SimFaultKind::kOpenFail; }),
      faults.end());

  // Installed before the server exists, so a signal during setup is kept in g_stop. The empty
  // braces leave sa_flags at 0, without SA_RESTART, so a blocked system call returns early instead
  // of being resumed.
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
    std::cerr << "kelvane-sim: " << kv::DeviceType(config->model) << " an " << server.path()
              << " mit " << line.baud << "," << line.parity << ",7,1" << std::endl;
    // The inner try keeps a terminal failure during serving from skipping the output below. The
    // outer one takes failures from before serving, when the device has received nothing worth
    // writing. The server must still be alive here, as the memories are read from its device.
    try {
      // Only a signal ends serving normally: unlike in a replay, a program may close the port and
      // others may open it, with the device keeping its state.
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
    if (delays) {
      // Fixed notation with six decimals keeps the line easy to parse: 1.5 seconds print as
      // "delays 1.500000", never with an exponent.
      std::cout << "delays " << std::fixed << std::setprecision(6) << server.device().OwnDelay()
                << std::endl;
    }
    // What the device received, also after a failure of the terminal.
    if (!tables_file.empty()) {
      // A FileError from this call goes to the outer handler, so the program memory is then not
      // written either.
      kv::WriteFileAtomically(tables_file, server.device().table_memory());
    }
    if (!program_file.empty()) {
      kv::WriteFileAtomically(program_file, server.device().program_memory());
    }
  } catch (const kv::PortError& e) {
    std::cerr << e.what() << "\n";
    status = 1;
  } catch (const kv::FileError& e) {
    // The program name is added here, whereas PortError texts are printed as they come, since
    // those thrown by PointLink already begin with it.
    std::cerr << "kelvane-sim: " << e.what() << "\n";
    status = 1;
  }
  if (!link.empty()) {
    unlink(link.c_str());
  }
  return status;
}
