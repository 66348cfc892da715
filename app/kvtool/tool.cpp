// kvtool's command line: the global options, the command table, and the run-wide state every
// command works on.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "base/version.h"
#include "common/device_opener.h"
#include "kvtool/command_line.h"
#include "kvtool/commands.h"
#include "link/line_trace.h"
#include "link/routed_comm.h"

namespace kv {

// The callback binds the ConsoleUi itself and not this Tool, so the Ui must outlive the control.
std::unique_ptr<CommControl> Tool::MakeComm() const {
  auto comm = std::make_unique<RoutedComm>(ports, open_device);
  // The window's message names the COM port only; the line under it names the device tried.
  comm->OnOpenFailure([&ui = ui](const std::string& device, const std::string& reason) {
    ui.NoteUnderNextMessage("(" + device + ": " + reason + ")");
  });
  return comm;
}

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  const std::filesystem::path path(name);
  // An empty name stays empty; joined to the folder it would name the folder itself and no longer
  // read as no file. With the folder "/data", "a.mes" becomes "/data/a.mes", while "/tmp/a.mes"
  // stays as it is.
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
  tool.err << UsageText(&tool.command);
  return kExitUsage;
}

std::optional<std::string> CommandArgs::Value(const std::string& name) const {
  const auto it = values.find(name);
  if (it == values.end()) {
    return std::nullopt;
  }
  return it->second;
}

GivenFiles::GivenFiles(Settings& settings, std::deque<std::string> paths, std::string then)
    : settings_(settings), paths_(std::move(paths)), then_(std::move(then)) {}

// Answers through ChooserPath and closes at once, so nobody is asked. With the paths a and b and
// an empty then_, the showings give a, b, and from the third on the empty answer.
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

// Applies --port: COMn chooses the port number; any other name is the device for the chosen
// port (KV.CFG's, or COM1 when that is no port number). Gives why the value is wrong use.
std::optional<std::string> ApplyPort(const std::string& value, Settings& settings, PortMap& ports) {
  if (value.empty()) {
    return "leer (COM1..COM4, ein Gerätepfad oder sim:KV3)";
  }
  // "COM3" gives the digits "3". "COM" alone is too short, "Com3" has mixed case and "COM1x" has a
  // letter after the digit: these go on to the check for device names below.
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
  // Reads the port that KV.CFG chose, so the settings must be loaded before this runs. The
  // fallback is written back to ComPort as well, so that the chosen port and the overridden one
  // are the same.
  int port = PortNumber(settings.ComPort);
  if (port <= 0) {
    settings.ComPort = "1";
    port = 1;
  }
  ports.Override(port, value);
  return std::nullopt;
}

}  // namespace

// Wrong use, --version and --help are answered before a trace, a Ui or the settings exist, so they
// work without reading KV.CFG. After that the run's objects are built as locals, and Tool mostly
// refers to them; it is valid only until this function returns.
int RunTool(const std::vector<std::string>& arguments, ToolEnvironment& env) {
  const CommandLine line = ParseCommandLine(arguments);
  if (!line.problem.empty()) {
    env.err << line.problem << "\n";
    // A name that matched no command gets the list of commands; other mistakes get the usage text.
    if (!line.command_name.empty() && line.command == nullptr) {
      env.err << "\n" << OverviewHelp();
    } else {
      env.err << UsageText(line.command);
    }
    return kExitUsage;
  }
  if (line.global.version) {
    env.out << "kvtool (Wartung Kelvane) " << kProgramVersion << "\n";
    return kExitOk;
  }
  if (line.global.help) {
    env.out << (line.command != nullptr ? CommandHelp(*line.command) : OverviewHelp());
    return kExitOk;
  }
  // The same text as --help without a command, but on the error stream and with the exit code for
  // wrong use.
  if (line.command == nullptr) {
    env.err << OverviewHelp();
    return kExitUsage;
  }

  // The trace outlives every port control of the command; it is written out at the end.
  std::optional<LineTrace> trace;
  // A copy of its own, which Tool refers to: once --trace has replaced it, the controls from
  // MakeComm are opened through the tracing opener, and the environment's opener stays unchanged.
  DeviceOpener open_device = env.open_device;
  if (const std::optional<std::string>& trace_file = line.global.trace) {
    trace.emplace(InFolder(env.folder, *trace_file), env.clock, "kvtool",
                  [&env](const std::string& message) { env.err << "kvtool: " << message << "\n"; });
    open_device = TracingOpener(env.open_device, *trace);
  }
  TraceFlushingPump pump(env.pump, trace ? &*trace : nullptr);
  ConsoleUi ui(pump, env.err, env.in, ConsoleUi::Options{line.global.yes, env.interactive});
  Settings settings;
  ServiceSwitches switches;
  PortMap ports(InFolder(env.folder, "KVPORTS.CFG"));
  Tool tool{settings,      switches, ui,      env.clock,  ports,
            open_device,   env.out,  env.err, env.folder, InFolder(env.folder, kConfigFileName),
            *line.command, env};
  // Must come before --port is applied, so that the command line wins over KV.CFG. Tool holds
  // references to the settings and the port map, so the command sees both changes although Tool
  // was built earlier.
  LoadSettings(settings, switches, tool.config_path);
  if (const std::optional<std::string>& port = line.global.port) {
    if (const std::optional<std::string> problem = ApplyPort(*port, settings, ports)) {
      env.err << "kvtool: ungültiger Port \"" << *port << "\": " << *problem << "\n";
      return kExitUsage;
    }
  }
  return line.command->run(tool, line.args);
}

}  // namespace kv
