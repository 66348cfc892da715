#pragma once
// What every kvtool command gets: the run-wide record filled from KV.CFG, the console Ui, the
// clock, and the port controls for the chosen port.

#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/console_ui.h"
#include "base/event_pump.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/port_map.h"
#include "link/system_ports.h"
#include "shell/kv_config.h"

namespace kv {

// Makes the control for a device name of the port map (see app/common/device_opener.h); nullptr
// when there is no such device.
using DeviceOpener = std::function<std::unique_ptr<CommControl>(const std::string& device)>;

// Everything a run takes from outside. main() gives the real ones (steady clock, Qt event pump,
// OpenDevice, the working directory, the standard streams); tests give virtual time and
// simulated devices of their own.
struct ToolEnvironment {
  Clock& clock;
  EventPump& pump;
  DeviceOpener open_device;
  // The folder that holds KV.CFG and KVPORTS.CFG; empty for the working directory.
  std::string folder;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool interactive = false;   // stdin is a terminal
  bool err_terminal = false;  // the error stream is a terminal: progress is redrawn in place
  // The serial ports the system has, and whether a device not among them is there (kvtool
  // ports); without them the system has none.
  std::function<std::vector<SystemPort>()> system_ports = {};
  DevicePresence device_exists = {};
};

struct ToolCommand;

struct Tool {
  Settings& settings;
  ServiceSwitches& switches;
  ConsoleUi& ui;
  Clock& clock;
  PortMap& ports;
  const DeviceOpener& open_device;
  std::ostream& out;
  std::ostream& err;
  std::string folder;       // the environment's folder; empty for the working directory
  std::string config_path;  // KV.CFG of this run
  const ToolCommand& command;
  const ToolEnvironment& env;

  // A new port control on the chosen port, as a window owns one.
  std::unique_ptr<CommControl> MakeComm() const;
  // Where a file named on the command line or by the program (a relative name is taken in the
  // folder, as the binary takes it in its working directory) is opened. Messages keep the name
  // as given.
  std::string Path(const std::string& name) const;
};

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Prints "Aufruf: kvtool " and the running command's usage line to the error stream; gives
// kExitUsage.
int UsageError(Tool& tool);

// An option of a command or of kvtool: "--name VALUE", "--name=VALUE" or the flag "--name".
struct ToolOption {
  const char* name;             // without "--"
  const char* value = nullptr;  // what its value is called in the help ("N", "DATEI"); nullptr
                                // for a flag
  bool file = false;            // the value names a file, so an empty one is wrong use
};

// A command's arguments split up: positionals in order, the values of its options ("--name
// VALUE" or "--name=VALUE", the last one given wins) and the flags given ("--name").
struct CommandArgs {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

// The file chooser of a command that names its files on the command line: each showing answers
// with the next of `paths`, once they are used up with `then` ("" is nothing chosen), and closes.
class GivenFiles final : public Window {
 public:
  GivenFiles(Settings& settings, std::deque<std::string> paths, std::string then = "");
  std::string_view Name() const override { return "Dateiwahl"; }
  void Load() override;

 private:
  Settings& settings_;
  std::deque<std::string> paths_;
  std::string then_;
};

// Runs the command line (the arguments after the program's name).
int RunTool(const std::vector<std::string>& args, ToolEnvironment& env);

}  // namespace kv
