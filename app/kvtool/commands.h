#pragma once
// kvtool's commands. A new command is one run function declared here, defined in its own
// cmd_*.cpp of this folder, and one row in the table of commands.cpp; the table's order is the
// order of the help.

#include <span>
#include <string>
#include <vector>

#include "kvtool/tool.h"

namespace kv {

using ToolArgs = std::vector<std::string>;

// A command: its name, the usage line and one paragraph of help, and its run function over the
// arguments after the command name (the global options are already taken out and applied).
// The run function gives an exit code.
struct ToolCommand {
  const char* name;
  const char* usage;
  const char* summary;
  int (*run)(Tool& tool, const ToolArgs& args);
};

// cmd_probe.cpp
int RunProbe(Tool& tool, const ToolArgs& args);
// cmd_tables.cpp
int RunCheck(Tool& tool, const ToolArgs& args);
int RunImage(Tool& tool, const ToolArgs& args);
// cmd_update.cpp
int RunProgram(Tool& tool, const ToolArgs& args);
int RunPack(Tool& tool, const ToolArgs& args);
int RunUpdateProgram(Tool& tool, const ToolArgs& args);
// cmd_upload.cpp
int RunUploadTables(Tool& tool, const ToolArgs& args);
// cmd_power.cpp
int RunPower(Tool& tool, const ToolArgs& args);
// cmd_modem.cpp
int RunModem(Tool& tool, const ToolArgs& args);

// cmd_query.cpp
int RunQuery(Tool& tool, const ToolArgs& args);

// Every command, in the order of the help.
std::span<const ToolCommand> ToolCommands();

}  // namespace kv
