// kvtool modem: the modem test window's three buttons from the command line.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "kvtool/commands.h"
#include "modem/modem.h"

namespace kv {
namespace {

struct Part {
  const char* name;
  std::vector<std::string> required;
  std::vector<std::string> optional;
};

const Part kParts[] = {
    {"clock", {"akz", "date", "time"}, {}},
    {"value", {"mst", "par", "mew"}, {"bew"}},
    {"dtr", {}, {}},
};

// The traffic box, one line of output per line of the box.
void PrintTraffic(Tool& tool, const std::string& datanz) {
  if (datanz.empty()) {
    return;
  }
  std::string text = datanz;
  for (std::size_t at = 0; (at = text.find(kCRLF, at)) != std::string::npos;) {
    text.replace(at, kCRLF.size(), "\n");
  }
  tool.out << text << "\n" << std::flush;
}

}  // namespace

int RunModem(Tool& tool, const CommandArgs& args) {
  if (args.positionals.empty()) {
    return UsageError(tool);
  }
  const Part* part = nullptr;
  for (const Part& each : kParts) {
    if (args.positionals[0] == each.name) {
      part = &each;
    }
  }
  if (part == nullptr) {
    tool.err << "kvtool modem: clock, value oder dtr erwartet, nicht: " << args.positionals[0]
             << "\n";
    return UsageError(tool);
  }
  if (args.positionals.size() != 1) {
    return UsageError(tool);
  }
  // The command knows every part's options; each part takes only its own.
  for (const auto& [name, value] : args.values) {
    const auto takes = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (!takes(part->required) && !takes(part->optional)) {
      tool.err << "kvtool modem " << part->name << ": --" << name << " gehört nicht zu "
               << part->name << "\n";
      return UsageError(tool);
    }
  }
  for (const std::string& name : part->required) {
    if (!args.Value(name)) {
      tool.err << "kvtool modem " << part->name << ": --" << name << " fehlt\n";
      return UsageError(tool);
    }
  }
  const auto value = [&](const char* name) { return args.Value(name).value_or(""); };

  const std::unique_ptr<CommControl> due = tool.MakeComm();
  // There is no window to keep still during the DTR pulse here, so the pulse passes its second
  // on the tool's own pump and clock (virtual time in the tests).
  Modem window(*due, tool.settings, tool.clock, tool.ui,
               [&tool](double seconds) { tool.ui.Yield(seconds); });
  tool.ui.ShowModal(window);
  if (!window.PortOpen()) {
    return kExitFailure;  // the window has said why
  }
  bool done = false;
  if (std::string(part->name) == "clock") {
    window.TAKZ.text = value("akz");
    window.TDAT.text = value("date");
    window.TUHR.text = value("time");
    done = window.SendClock();
  } else if (std::string(part->name) == "value") {
    window.TMST.text = value("mst");
    window.TPAR.text = value("par");
    window.TBEW.text = value("bew");
    window.TMEW.text = value("mew");
    done = window.SendValue();
  } else {
    done = window.DtrPulse();
    if (!done && !window.DtrRefused()) {
      tool.err << "kvtool modem dtr: das Modem hat nach dem DTR-Impuls nichts gesendet\n";
    }
  }
  PrintTraffic(tool, window.datanz.text);
  window.Command1Click();
  return done ? kExitOk : kExitFailure;
}

}  // namespace kv
