// kvtool probe: the connection test of the main window's Verbindungstest command.
#include "kvtool/commands.h"
#include "kvtool/json_line.h"
#include "link/link_texts.h"
#include "link/verbindungstest.h"
#include "shell/kv_config.h"
#include "shell/shell_texts.h"

namespace kv {
namespace {

// The line found, as the report gives it: port, model, software level, baud rate, parity.
std::string ProbeJson(const Tool& tool) {
  const Settings& s = tool.settings;
  const int port = PortNumber(s.ComPort);
  JsonLine line;
  line.Text("port", "COM" + std::to_string(port)).Text("geraet", tool.ports.DeviceFor(port));
  line.Text("geraetetyp", s.DeviceIdent.substr(0, 4))
      .Text("softwarestand", s.DeviceIdent.size() > 5 ? s.DeviceIdent.substr(5, 16) : "")
      .Integer("baudrate", std::stoll(s.BaudRate))
      .Text("paritaet", s.Parity);
  return line.Line();
}

}  // namespace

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
  if (args.Flag("json")) {
    tool.out << ProbeJson(tool) << std::flush;
  } else {
    // The report the main window shows, from the record.
    tool.out << ConsoleUi::FormatBox(shell_texts::ConnectionReport(tool.settings)) << std::flush;
  }
  // What the program keeps when its main window is closed after the test.
  SaveSettings(tool.settings, tool.switches, tool.config_path);
  return kExitOk;
}

}  // namespace kv
