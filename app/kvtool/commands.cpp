#include <algorithm>

#include "kvtool/tool.h"

namespace kv {
namespace {

std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

}  // namespace

bool RegisterToolCommand(const ToolCommand& command) {
  auto& commands = Registry();
  commands.push_back(command);
  std::stable_sort(commands.begin(), commands.end(),
                   [](const ToolCommand& a, const ToolCommand& b) { return a.order < b.order; });
  return true;
}

const std::vector<ToolCommand>& ToolCommands() {
  return Registry();
}

}  // namespace kv
