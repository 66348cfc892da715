// kvtool probe: the connection test of the main window's Verbindungstest command.
#include "kvtool/commands.h"
#include "link/verbindungstest.h"
#include "shell/kv_config.h"
#include "shell/start.h"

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
    tool.ui.Message(Start::NotConnectedText());
    return kExitFailure;
  }
  // The report as the main window builds it from the record.
  const Start start(tool.settings, tool.ui, StartWindows{});
  tool.out << ConsoleUi::FormatBox(start.ConnectionReportText()) << std::flush;
  // What the program keeps when its main window is closed after the test.
  SaveSettings(tool.settings, tool.switches, tool.config_path);
  return kExitOk;
}

}  // namespace kv
