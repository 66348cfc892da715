#pragma once
// kvtool's commands. A new command is one run function declared here, defined in its own
// cmd_*.cpp of this folder, and one row in the table of commands.cpp; the table's order is the
// order of the help.

#include <string>
#include <vector>

#include "kvtool/tool.h"

namespace kv {

// A command: its name, the usage line and one paragraph of help, its options, the names of the
// positionals that name files (an empty one is wrong use, said before the command runs), and its
// run function over its arguments split up (the global options are already taken out and
// applied). The run function gives an exit code.
struct ToolCommand {
  const char* name;
  const char* usage;
  const char* summary;
  std::vector<ToolOption> options;
  std::vector<const char*> files;
  int (*run)(Tool& tool, const CommandArgs& args);
};

// cmd_probe.cpp
int RunProbe(Tool& tool, const CommandArgs& args);
// cmd_tables.cpp
int RunCheck(Tool& tool, const CommandArgs& args);
int RunImage(Tool& tool, const CommandArgs& args);
// cmd_update.cpp
int RunProgram(Tool& tool, const CommandArgs& args);
int RunPack(Tool& tool, const CommandArgs& args);
int RunUpdateProgram(Tool& tool, const CommandArgs& args);
// cmd_upload.cpp
int RunUploadTables(Tool& tool, const CommandArgs& args);
// cmd_power.cpp
int RunPower(Tool& tool, const CommandArgs& args);
// cmd_modem.cpp
int RunModem(Tool& tool, const CommandArgs& args);

// cmd_query.cpp
int RunQuery(Tool& tool, const CommandArgs& args);
// cmd_ports.cpp
int RunPorts(Tool& tool, const CommandArgs& args);
// cmd_trace.cpp
int RunTrace(Tool& tool, const CommandArgs& args);
// cmd_help.cpp
int RunHelp(Tool& tool, const CommandArgs& args);

// Every command, in the order of the help.
const std::vector<ToolCommand>& ToolCommands();

}  // namespace kv
