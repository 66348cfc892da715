#pragma once
// What every kvtool command gets: the run-wide record filled from KV.CFG, the console Ui, the
// clock, and the port controls for the chosen port.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console_ui.h"
#include "base/settings.h"
#include "link/comm_control.h"
#include "link/port_map.h"
#include "shell/kv_config.h"

namespace kv {

struct Tool {
  Settings& settings;
  ServiceSwitches& switches;
  ConsoleUi& ui;
  Clock& clock;
  PortMap& ports;
  std::ostream& out;
  std::ostream& err;
  bool yes = false;
  // A new port control on the chosen port, as a window owns one.
  std::unique_ptr<CommControl> MakeComm();
};

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A command: name, one line of help, the usage line, and its run function over the arguments
// after the command name (options already removed from them are in Tool).
struct ToolCommand {
  int order;  // place in the help
  const char* name;
  const char* summary;
  const char* usage;
  int (*run)(Tool& tool, const std::vector<std::string>& args);
};

// Every command of the program, in the order the help lists them. Each cmd_*.cpp file of this
// folder registers its commands with a static RegisterToolCommand.
const std::vector<ToolCommand>& ToolCommands();
bool RegisterToolCommand(const ToolCommand& command);

}  // namespace kv
