#include "kvtool/tool.h"

namespace kv {

const std::vector<ToolCommand>& ToolCommands() {
  static const std::vector<ToolCommand> commands = {
  };
  return commands;
}

}  // namespace kv
