#pragma once
// kvtool's command line taken apart: the global options, the command and its own arguments, and
// the help texts made from the command table.

#include <optional>
#include <string>
#include <vector>

#include "kvtool/commands.h"

namespace kv {

// What the global options set. A new global option is one field here and one row of
// kGlobalOptions in command_line.cpp.
struct GlobalChoices {
  std::optional<std::string> port;   // --port
  bool yes = false;                  // --yes
  bool help = false;                 // --help, -h
  bool version = false;              // --version
  std::optional<std::string> trace;  // --trace
};

struct CommandLine {
  GlobalChoices global;
  // The command named; nullptr when none was named or the name is no command.
  const ToolCommand* command = nullptr;
  std::string command_name;  // the first positional, as given
  CommandArgs args;          // the command's own arguments
  // Wrong use: what to say ("kvtool: unbekannte Option: --x"), without the usage line.
  std::string problem;
};

// Splits the arguments (without the program's name). Options may stand before or after the
// command; "--" ends them, so a file name may start with "-". An option is looked up among the
// global ones first, then among the command's. Wrong use leaves `problem` set; an empty file name
// (positional or option value) is wrong use as well.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "Aufruf: kvtool ..." for the command, or the general one for nullptr; wrapped, with a newline.
std::string UsageText(const ToolCommand* command);
// The overview of --help: the global options and every command.
std::string OverviewHelp();
// The help of one command alone.
std::string CommandHelp(const ToolCommand& command);

// Breaks text at blanks into lines of at most `width` characters (UTF-8 counted as characters):
// the first line starts with `first`, the others with `rest`. A word longer than a line stands
// alone on its line. Each line ends with a newline.
std::string WrapText(const std::string& text, const std::string& first, const std::string& rest,
                     std::size_t width = 80);

// The command of that name; nullptr when there is none.
const ToolCommand* FindCommand(const std::string& name);

}  // namespace kv
