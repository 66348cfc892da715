// kvtool: the service program's jobs from the command line.
#include <QCoreApplication>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console_ui.h"
#include "base/qt_event_pump.h"
#include "common/device_opener.h"
#include "kvtool/tool.h"
#include "link/routed_comm.h"
#include "shell/kv_config.h"

#if defined(_WIN32)
#include <io.h>
#define KV_ISATTY _isatty
#define KV_STDIN 0
#else
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_STDIN STDIN_FILENO
#endif

namespace kv {

std::unique_ptr<CommControl> Tool::MakeComm() {
  Clock* clock_ptr = &clock;
  return std::make_unique<RoutedComm>(
      ports, [clock_ptr](const std::string& device) { return OpenDevice(device, *clock_ptr); });
}

namespace {

void PrintHelp(std::ostream& out) {
  out << "kvtool – Wartung Kelvane auf der Kommandozeile\n"
         "\n"
         "Aufruf: kvtool [Optionen] BEFEHL [Argumente]\n"
         "\n"
         "Optionen:\n"
         "  --port P   Schnittstelle: COM1..COM4 (über KVPORTS.CFG), ein Gerätepfad\n"
         "             wie /dev/ttyUSB0 oder sim:KV3 für die simulierte Kelvane.\n"
         "             Ohne --port gilt der COM-Port aus KV.CFG.\n"
         "  --yes      Rückfragen mit OK beantworten (ohne --yes und ohne Terminal:\n"
         "             Abbrechen).\n"
         "  --help     Diese Hilfe.\n"
         "\n"
         "Einstellungen werden wie im Programm aus KV.CFG im Arbeitsverzeichnis gelesen.\n"
         "\n"
         "Befehle:\n";
  for (const ToolCommand& c : ToolCommands()) {
    out << "  " << c.usage << "\n      " << c.summary << "\n";
  }
  if (ToolCommands().empty()) {
    out << "  (noch keine)\n";
  }
  out << "\nRückgabewert: 0 Erfolg, 1 Fehler, 2 falscher Aufruf.\n";
}

// Applies --port: COMn chooses the port number; anything else names the device for the port.
bool ApplyPort(const std::string& value, Settings& settings, PortMap& ports) {
  if (value.size() >= 4 && (value.compare(0, 3, "COM") == 0 || value.compare(0, 3, "com") == 0)) {
    const std::string digits = value.substr(3);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
      settings.ComPort = digits;
      return true;
    }
  }
  if (value.empty()) {
    return false;
  }
  int port = 0;
  for (char c : settings.ComPort) {
    if (c >= '0' && c <= '9') {
      port = port * 10 + (c - '0');
    }
  }
  if (port <= 0) {
    settings.ComPort = "1";
    port = 1;
  }
  ports.Override(port, value);
  return true;
}

}  // namespace

int RunTool(int argc, char** argv) {
  std::vector<std::string> args;
  std::string port;
  bool yes = false;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--yes") {
      yes = true;
    } else if (arg == "--port" || arg.rfind("--port=", 0) == 0) {
      if (arg == "--port") {
        if (i + 1 >= argc) {
          std::cerr << "kvtool: --port braucht einen Wert\n";
          return kExitUsage;
        }
        port = argv[++i];
      } else {
        port = arg.substr(7);
      }
    } else {
      args.push_back(arg);
    }
  }
  if (help) {
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (args.empty()) {
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  const ToolCommand* command = nullptr;
  for (const ToolCommand& c : ToolCommands()) {
    if (args[0] == c.name) {
      command = &c;
    }
  }
  if (command == nullptr) {
    std::cerr << "kvtool: unbekannter Befehl: " << args[0] << "\n\n";
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  args.erase(args.begin());

  Settings settings;
  ServiceSwitches switches;
  LoadSettings(settings, switches);
  PortMap ports;
  if (!port.empty() && !ApplyPort(port, settings, ports)) {
    std::cerr << "kvtool: ungültiger Port: " << port << "\n";
    return kExitUsage;
  }
  SteadyClock clock;
  QtEventPump pump;
  ConsoleUi ui(pump, std::cerr, std::cin, ConsoleUi::Options{yes, KV_ISATTY(KV_STDIN) != 0});
  Tool tool{settings, switches, ui, clock, ports, std::cout, std::cerr, yes};
  return command->run(tool, args);
}

}  // namespace kv

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return kv::RunTool(argc, argv);
}
