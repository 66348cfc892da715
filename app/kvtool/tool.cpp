// kvtool's command line: the global options, the command table, and the run-wide state every
// command works on.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "common/device_opener.h"
#include "kvtool/commands.h"
#include "link/line_trace.h"
#include "link/routed_comm.h"

namespace kv {

std::unique_ptr<CommControl> Tool::MakeComm() const {
  return std::make_unique<RoutedComm>(ports, open_device);
}

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  const std::filesystem::path path(name);
  if (folder.empty() || name.empty() || path.is_absolute()) {
    return name;
  }
  return (std::filesystem::path(folder) / path).string();
}

}  // namespace

std::string Tool::Path(const std::string& name) const {
  return InFolder(folder, name);
}

int UsageError(Tool& tool) {
  tool.err << "Aufruf: kvtool " << tool.command.usage << "\n";
  return kExitUsage;
}

std::optional<std::string> CommandArgs::Value(const std::string& name) const {
  const auto it = values.find(name);
  if (it == values.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::optional<CommandArgs> SplitCommandArgs(Tool& tool, const std::vector<std::string>& args,
                                            const std::vector<std::string>& valued,
                                            const std::vector<std::string>& flags) {
  CommandArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      out.positionals.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool is_valued = std::find(valued.begin(), valued.end(), name) != valued.end();
    const bool is_flag = std::find(flags.begin(), flags.end(), name) != flags.end();
    if (is_flag && equals == std::string::npos) {
      out.flags.insert(name);
    } else if (is_valued && equals != std::string::npos) {
      out.values[name] = arg.substr(equals + 1);
    } else if (is_valued) {
      if (i + 1 >= args.size()) {
        tool.err << "kvtool " << tool.command.name << ": --" << name << " braucht einen Wert\n";
        return std::nullopt;
      }
      out.values[name] = args[++i];
    } else {
      tool.err << "kvtool " << tool.command.name << ": unbekannte Option: " << arg << "\n";
      return std::nullopt;
    }
  }
  return out;
}

GivenFiles::GivenFiles(Settings& settings, std::deque<std::string> paths, std::string then)
    : settings_(settings), paths_(std::move(paths)), then_(std::move(then)) {}

void GivenFiles::Load() {
  if (paths_.empty()) {
    settings_.ChooserPath = then_;
  } else {
    settings_.ChooserPath = paths_.front();
    paths_.pop_front();
  }
  Close();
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
         "  --trace DATEI  Zeichnet jedes Byte auf der Leitung mit Zeit in DATEI auf\n"
         "             (ersetzt eine alte Datei; lesen mit \"kvtool trace show DATEI\",\n"
         "             abspielen mit \"kelvane-sim --replay DATEI\").\n"
         "  --help     Diese Hilfe.\n"
         "\n"
         "Einstellungen werden wie im Programm aus KV.CFG im Arbeitsverzeichnis gelesen.\n"
         "\n"
         "Befehle:\n";
  for (const ToolCommand& c : ToolCommands()) {
    out << "  " << c.usage << "\n      " << c.summary << "\n";
  }
  out << "\nRückgabewert: 0 Erfolg, 1 Fehler, 2 falscher Aufruf.\n";
}

const ToolCommand* FindCommand(const std::string& name) {
  for (const ToolCommand& c : ToolCommands()) {
    if (name == c.name) {
      return &c;
    }
  }
  return nullptr;
}

// Applies --port: COMn chooses the port number; any other name is the device for the chosen
// port (KV.CFG's, or COM1 when that is no port number). Gives why the value is wrong use.
std::optional<std::string> ApplyPort(const std::string& value, Settings& settings, PortMap& ports) {
  if (value.empty()) {
    return "leer (COM1..COM4, ein Gerätepfad oder sim:KV3)";
  }
  if (value.size() >= 4 && (value.compare(0, 3, "COM") == 0 || value.compare(0, 3, "com") == 0)) {
    const std::string digits = value.substr(3);
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      if (PortNumber(digits) <= 0) {
        return "keine Portnummer";
      }
      settings.ComPort = digits;
      return std::nullopt;
    }
  }
  if (std::optional<std::string> problem = DeviceNameProblem(value)) {
    return problem;
  }
  int port = PortNumber(settings.ComPort);
  if (port <= 0) {
    settings.ComPort = "1";
    port = 1;
  }
  ports.Override(port, value);
  return std::nullopt;
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, ToolEnvironment& env) {
  std::vector<std::string> args;
  std::optional<std::string> port;
  std::optional<std::string> trace_file;
  bool yes = false;
  bool help = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--yes") {
      yes = true;
    } else if (arg == "--port") {
      if (i + 1 >= arguments.size()) {
        env.err << "kvtool: --port braucht einen Wert\n";
        return kExitUsage;
      }
      port = arguments[++i];
    } else if (arg.rfind("--port=", 0) == 0) {
      port = arg.substr(7);
    } else if (arg == "--trace") {
      if (i + 1 >= arguments.size()) {
        env.err << "kvtool: --trace braucht einen Wert\n";
        return kExitUsage;
      }
      trace_file = arguments[++i];
    } else if (arg.rfind("--trace=", 0) == 0) {
      trace_file = arg.substr(8);
    } else {
      args.push_back(arg);
    }
  }
  if (help) {
    PrintHelp(env.out);
    return kExitOk;
  }
  if (args.empty()) {
    PrintHelp(env.err);
    return kExitUsage;
  }
  const ToolCommand* command = FindCommand(args[0]);
  if (command == nullptr) {
    env.err << "kvtool: unbekannter Befehl: " << args[0] << "\n\n";
    PrintHelp(env.err);
    return kExitUsage;
  }
  args.erase(args.begin());
  if (trace_file && trace_file->empty()) {
    env.err << "kvtool: --trace braucht einen Dateinamen\n";
    return kExitUsage;
  }

  // The trace outlives every port control of the command; it is written out at the end.
  std::optional<LineTrace> trace;
  DeviceOpener open_device = env.open_device;
  if (trace_file) {
    trace.emplace(InFolder(env.folder, *trace_file), env.clock, "kvtool",
                  [&env](const std::string& message) { env.err << "kvtool: " << message << "\n"; });
    open_device = TracingOpener(env.open_device, *trace);
  }
  TraceFlushingPump pump(env.pump, trace ? &*trace : nullptr);
  ConsoleUi ui(pump, env.err, env.in, ConsoleUi::Options{yes, env.interactive});
  Settings settings;
  ServiceSwitches switches;
  PortMap ports(InFolder(env.folder, "KVPORTS.CFG"));
  Tool tool{settings,    switches, ui,      env.clock,  ports,
            open_device, env.out,  env.err, env.folder, InFolder(env.folder, kConfigFileName),
            *command};
  LoadSettings(settings, switches, tool.config_path);
  if (port) {
    if (const std::optional<std::string> problem = ApplyPort(*port, settings, ports)) {
      env.err << "kvtool: ungültiger Port \"" << *port << "\": " << *problem << "\n";
      return kExitUsage;
    }
  }
  return command->run(tool, args);
}

}  // namespace kv
