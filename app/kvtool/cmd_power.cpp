// kvtool power: the power-supply monitor of a KV III for a number of ticks, one a second.
#include <charconv>
#include <string>

#include "base/timeouts.h"
#include "base/wait.h"
#include "kvtool/commands.h"
#include "kvtool/json_line.h"
#include "power/power_log.h"
#include "power/power_monitor.h"

namespace kv {
namespace {

constexpr int kDefaultTicks = 10;

std::optional<int> TickCount(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < 1) {
    return std::nullopt;
  }
  return value;
}

// The six texts in the window's order from top to bottom, separated by tabs.
std::string StatusLine(const PowerMonitor& window) {
  return window.BatteryCapacity.text + "\t" + window.BatteryVoltage.text + "\t" +
         window.OperationVoltage.text + "\t" + window.BatteryCheckCapacity.text + "\t" +
         window.Temperature.text + "\t" + window.ChargeControllerState.text;
}

// The six values as numbers with their units, and the charge controller's state as code and
// text, from the status the tick decoded.
std::string StatusJson(const PowerMonitor& window) {
  JsonLine line;
  if (window.Samples().empty() || !window.LastStatus()) {
    return line.Line();
  }
  const PowerSample& s = window.Samples().back();
  const PowerStatus& status = *window.LastStatus();
  JsonLine state;
  state.Integer("code", status.StateCode).Text("text", status.ChargeControllerState);
  return line.Measure("akkuladung", s.charge, "%")
      .Measure("akkuspannung", s.battery_voltage, "V")
      .Measure("netzteilspannung", s.supply_voltage, "V")
      .Measure("akkukapazitaet", s.capacity, "%")
      .Measure("temperatur", s.temperature, "°C")
      .Raw("ladebetrieb", state.Object())
      .Line();
}

}  // namespace

int RunPower(Tool& tool, const CommandArgs& args) {
  if (!args.positionals.empty()) {
    return UsageError(tool);
  }
  int count = kDefaultTicks;
  if (const std::optional<std::string> text = args.Value("count")) {
    const std::optional<int> value = TickCount(*text);
    if (!value) {
      tool.err << "kvtool power: --count braucht eine ganze Zahl ab 1\n";
      return UsageError(tool);
    }
    count = *value;
  }

  const std::unique_ptr<CommControl> due = tool.MakeComm();
  PowerMonitor window(*due, tool.settings, tool.clock, tool.ui, tool.Path(kPowerLogFileName));
  window.Load();
  if (const std::optional<std::string> preset = args.Value("preset")) {
    // As typed into the box; a number outside 16 bits is refused with the window's message.
    window.TPreset.text = *preset;
    window.CPresetClick();
  }
  window.MonitorStartClick();
  if (!window.Monitoring()) {
    return kExitFailure;  // the log could not be opened; the message is out
  }

  // The timer's moments: one interval after the start and every interval after that; a moment
  // that passed while a tick still ran is skipped, as the window's timer skips it.
  const WaitSources sources{tool.clock, tool.ui, {}};
  double next = tool.clock.Now();
  for (int ran = 0; ran < count; ++ran) {
    next += window.PowerTimer.interval;
    while (next < tool.clock.Now()) {
      next += window.PowerTimer.interval;
    }
    Pause(sources, next - tool.clock.Now());
    window.PowerTimerTick();
    if (!window.Monitoring()) {
      if (window.LastExchangeOutcome() == ExchangeOutcome::kEndedByDevice) {
        tool.err << "kvtool power: die Kelvane hat die Abfrage mit \"R\" beendet: Überwachung "
                    "beendet\n";
      }
      return kExitFailure;
    }
    tool.out << (args.Flag("json") ? StatusJson(window) : StatusLine(window) + "\n") << std::flush;
  }
  // The end of the run is a stop, as the window's "Stopp" gives it: the log is closed.
  window.MonitorStopClick();
  window.PowerTimerTick();
  return kExitOk;
}

}  // namespace kv
