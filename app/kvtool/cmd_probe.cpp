// kvtool probe: the connection test of the main window's Verbindungstest command.

#include "kvtool/commands.h"
#include "link/link_texts.h"
#include "link/verbindungstest.h"
#include "shell/kv_config.h"
#include "shell/shell_texts.h"

namespace kv {

int RunProbe(Tool& tool, const CommandArgs& args) {
  if (!args.positionals.empty()) {
    tool.err << "kvtool probe: keine Argumente erwartet\n";
    return UsageError(tool);
  }
  const std::unique_ptr<CommControl> due = tool.MakeComm();
  Verbindungstest window(*due, tool.settings, tool.clock, tool.ui);
  tool.ui.ShowModal(window);
  if (!tool.settings.Connected) {
    tool.ui.Message(std::string(link_texts::kNotConnected));
    return kExitFailure;
  }
  // The report the main window shows, from the record.
  tool.out << ConsoleUi::FormatBox(shell_texts::ConnectionReport(tool.settings)) << std::flush;
  // What the program keeps when its main window is closed after the test.
  SaveSettings(tool.settings, tool.switches, tool.config_path);
  return kExitOk;
}

}  // namespace kv
