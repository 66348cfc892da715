// kvtool help: the help of one command, or the overview.
#include <ostream>

#include "kvtool/command_line.h"
#include "kvtool/commands.h"

namespace kv {

int RunHelp(Tool& tool, const CommandArgs& args) {
  if (args.positionals.empty()) {
    tool.out << OverviewHelp();
    return kExitOk;
  }
  if (args.positionals.size() != 1) {
    return UsageError(tool);
  }
  const ToolCommand* command = FindCommand(args.positionals[0]);
  if (command == nullptr) {
    tool.err << "kvtool help: unbekannter Befehl: " << args.positionals[0] << "\n";
    return UsageError(tool);
  }
  tool.out << CommandHelp(*command);
  return kExitOk;
}

}  // namespace kv
