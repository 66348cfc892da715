#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/dialogue.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"
#include "power/power_log.h"
#include "power/power_status.h"

namespace kv {

// One decoded status of the running monitor, in the units the chart shows.
struct PowerSample {
  double seconds = 0.0;   // since the start of monitoring
  double charge = 0.0;    // percent
  double capacity = 0.0;  // percent
  double supply_voltage = 0.0;
  double battery_voltage = 0.0;
  double temperature = 0.0;  // degrees Celsius
};

// The span of one chart axis.
struct AxisRange {
  double low = 0.0;
  double high = 0.0;
  bool operator==(const AxisRange&) const = default;
};

// What the chart shows: the seconds of the run across, percent and degrees Celsius on the left,
// volts on the right. Each value axis starts at its design range and grows (in whole steps) so
// that every kept status is inside the plot; the seconds go by whole minutes.
struct ChartAxes {
  AxisRange seconds{0.0, 60.0};
  AxisRange percent{0.0, 100.0};
  AxisRange volts{0.0, 15.0};
  bool operator==(const ChartAxes&) const = default;
};

// One point of a chart series.
struct ChartPoint {
  double seconds = 0.0;
  double value = 0.0;
  bool operator==(const ChartPoint&) const = default;
};

// The window that watches the power supply of a KV III: one status request a second, the six
// decoded values, the power log, and a charge level the device is to simulate.
class PowerMonitor final : public Window {
 public:
  // Due is the window's own port control; the log is written to log_path.
  PowerMonitor(CommControl& Due, Settings& settings, Clock& clock, Ui& ui,
               std::string log_path = kPowerLogFileName);

  std::string_view Name() const override { return "PowerMonitor"; }
  void Load() override;
  // While monitoring runs, the close box ends it as a stop does (at the end of a running tick)
  // and then closes the window.
  void CloseBox() override;

  void MonitorStartClick();
  void MonitorStopClick();
  void VerlassenClick();
  void CPresetClick();
  void PowerTimerTick();

  bool Monitoring() const { return PowerTimer.enabled; }
  // How the last tick's exchange ended (a device's "R" ends monitoring without a message).
  std::optional<ExchangeOutcome> LastExchangeOutcome() const { return last_outcome_; }

  std::string Caption = "Stromversorgungsmonitor der Kelvane";
  Button MonitorStart{"Start"};
  Button MonitorStop{"Stopp", false};
  Button Verlassen{"Verlassen"};
  Label LabelBatteryCapacity{"Akkuladung"};
  TextBox BatteryCapacity;
  Label LabelBatteryVoltage{"Akkuspannung"};
  TextBox BatteryVoltage;
  Label LabelOperationVoltage{"Netzteilspannung"};
  TextBox OperationVoltage;
  Label LabelBatteryCheckCapacity{"Akkukapazitaet"};
  TextBox BatteryCheckCapacity;
  Label LabelTemperature{"Temperatur"};
  TextBox Temperature;
  Label LabelChargeControllerState{"Ladebetrieb"};
  TextBox ChargeControllerState;
  Button CPreset{"Akkuladung simulieren"};
  TextBox TPreset;
  Label LabelPercent{"%"};
  Label LabelDatanz{"PC <> KV  Ausgetauschte Daten"};
  TextBox datanz;
  Timer PowerTimer{false, timeouts::kPowerTick};

  // Window state; it lasts the whole run (only PresetLevel is set again at every load).
  bool StopRequested = false;
  std::int16_t PresetLevel = -1;
  float LastLogTime = 0.0F;
  std::optional<std::int32_t> LastLoggedState;

  // The statuses of the current monitoring run, newest last, at most kChartSamples of them.
  static constexpr std::size_t kChartSamples = 3600;
  const std::deque<PowerSample>& Samples() const { return samples_; }
  // Changes whenever Samples changes, so a view redraws only then.
  std::uint64_t SamplesVersion() const { return samples_version_; }
  // The axes for the kept statuses: the seconds from the start of the run while it is all kept,
  // then from the minute of the oldest kept status, to the end of the minute of the newest; a
  // minute wide at least.
  ChartAxes Axes() const;
  // Steps the value axes grow by, and their tick spacing.
  static constexpr double kPercentStep = 20.0;
  static constexpr double kVoltStep = 3.0;

  // One series of the chart (e.g. &PowerSample::charge) with at most max_points points: all of
  // them while they fit, else the lowest and the highest value of each column of equal time
  // (whole seconds wide and counted from the start of the run, so an older column keeps its
  // points when a new status comes), in the order they came. No peak is lost by the reduction.
  // `seconds` holds every status (Axes().seconds does).
  static std::vector<ChartPoint> SeriesPoints(const std::deque<PowerSample>& samples,
                                              double PowerSample::*value, AxisRange seconds,
                                              std::size_t max_points);

  // The status the last tick decoded; nullopt when it got none.
  const std::optional<PowerStatus>& LastStatus() const { return last_status_; }

  // The power log's file, as its messages name it.
  const std::string& LogPath() const { return log_.path(); }

 private:
  void ShowStatus(const std::optional<PowerStatus>& status);
  void LogIfDue(const PowerStatus& status);
  void AddSample(const PowerStatus& status);
  void EndMonitoring();

  Clock& clock_;
  Ui& ui_;
  SerialPort port_;
  TrafficLog traffic_;
  Dialogue dialogue_;
  PowerLog log_;
  bool tick_running_ = false;
  std::optional<ExchangeOutcome> last_outcome_;
  std::optional<PowerStatus> last_status_;
  bool close_after_stop_ = false;
  double run_start_ = 0.0;
  std::deque<PowerSample> samples_;
  std::uint64_t samples_version_ = 0;
};

}  // namespace kv
