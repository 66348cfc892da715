#include "power/power_monitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/number_text.h"
#include "power/power_texts.h"

namespace kv {
namespace {

// The number taken to the nearest integer, halves to even; nullopt outside 16 bits.
std::optional<std::int16_t> PresetNumber(double value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  }
  if (whole < std::numeric_limits<std::int16_t>::min() ||
      whole > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(whole);
}

// The range grown outward to whole steps until it holds low..high.
AxisRange Grown(AxisRange range, double low, double high, double step) {
  if (low < range.low) {
    range.low = std::floor(low / step) * step;
  }
  if (high > range.high) {
    range.high = std::ceil(high / step) * step;
  }
  return range;
}

}  // namespace

PowerMonitor::PowerMonitor(CommControl& Due, Settings& settings, Clock& clock, Ui& ui,
                           std::string log_path)
    : clock_(clock),
      ui_(ui),
      port_(Due, settings, clock, ui),
      traffic_(datanz, ui, Peer::kKelvane),
      dialogue_(port_, traffic_, ui, DialogueOptions{Peer::kKelvane, true}),
      log_(clock, std::move(log_path)) {}

void PowerMonitor::Load() {
  // Every control starts as the design has it, so no value of an earlier showing passes for a
  // live one; only the four state fields last (and PresetLevel is set again).
  MonitorStart = Button{"Start"};
  MonitorStop = Button{"Stopp", false};
  Verlassen = Button{"Verlassen"};
  for (TextBox* box : {&BatteryCapacity, &BatteryVoltage, &OperationVoltage, &BatteryCheckCapacity,
                       &Temperature, &ChargeControllerState, &TPreset}) {
    *box = TextBox{};
  }
  CPreset = Button{"Akkuladung simulieren"};
  traffic_.Clear();
  PowerTimer = Timer{false, timeouts::kPowerTick};
  samples_.clear();
  ++samples_version_;
  PresetLevel = -1;
  close_after_stop_ = false;
}

ChartAxes PowerMonitor::Axes() const {
  ChartAxes axes;
  if (samples_.empty()) {
    return axes;
  }
  // In whole minutes: the axis moves on once a minute, and in between a new status only adds to
  // the right end of the plot (and, once the hour is full, takes from its left end).
  const double low =
      samples_.size() < kChartSamples ? 0.0 : std::floor(samples_.front().seconds / 60.0) * 60.0;
  axes.seconds = {low,
                  low + std::max(60.0, std::ceil((samples_.back().seconds - low) / 60.0) * 60.0)};
  double percent_low = 0.0;
  double percent_high = 0.0;
  double volt_low = 0.0;
  double volt_high = 0.0;
  for (const PowerSample& s : samples_) {
    percent_low = std::min({percent_low, s.charge, s.capacity, s.temperature});
    percent_high = std::max({percent_high, s.charge, s.capacity, s.temperature});
    volt_low = std::min({volt_low, s.supply_voltage, s.battery_voltage});
    volt_high = std::max({volt_high, s.supply_voltage, s.battery_voltage});
  }
  axes.percent = Grown(axes.percent, percent_low, percent_high, kPercentStep);
  axes.volts = Grown(axes.volts, volt_low, volt_high, kVoltStep);
  return axes;
}

std::vector<ChartPoint> PowerMonitor::SeriesPoints(const std::deque<PowerSample>& samples,
                                                   double PowerSample::*value, AxisRange seconds,
                                                   std::size_t max_points) {
  std::vector<ChartPoint> points;
  if (samples.size() <= max_points) {
    points.reserve(samples.size());
    for (const PowerSample& s : samples) {
      points.push_back({s.seconds, s.*value});
    }
    return points;
  }
  // Two points a column; the axis' span may touch one column more than it holds whole.
  const std::size_t columns = std::max<std::size_t>(1, max_points / 2 - 1);
  // Whole seconds wide, so that a span a little longer or shorter at the next status (the timer
  // does not tick to the microsecond) gives the same columns.
  const double width =
      std::max(1.0, std::ceil((seconds.high - seconds.low) / static_cast<double>(columns)));
  points.reserve(2 * columns + 2);
  std::size_t i = 0;
  while (i < samples.size()) {
    const double column = std::floor(samples[i].seconds / width);
    std::size_t low = i;
    std::size_t high = i;
    std::size_t end = i + 1;
    for (; end < samples.size() && std::floor(samples[end].seconds / width) == column; ++end) {
      if (samples[end].*value < samples[low].*value) {
        low = end;
      }
      if (samples[end].*value > samples[high].*value) {
        high = end;
      }
    }
    const std::size_t first = std::min(low, high);
    const std::size_t second = std::max(low, high);
    points.push_back({samples[first].seconds, samples[first].*value});
    if (second != first) {
      points.push_back({samples[second].seconds, samples[second].*value});
    }
    i = end;
  }
  return points;
}

void PowerMonitor::MonitorStartClick() {
  if (Monitoring()) {
    return;
  }
  MonitorStart.enabled = false;
  MonitorStop.enabled = true;
  Verlassen.enabled = false;
  StopRequested = false;
  // A minute before now, so the first decoded status is logged at once.
  LastLogTime = static_cast<float>(clock_.SecondsSinceMidnight()) - 60.0F;
  try {
    log_.BeginRun();
  } catch (const FileError& error) {
    log_.Close();
    MonitorStart.enabled = true;
    MonitorStop.enabled = false;
    Verlassen.enabled = true;
    ui_.Message(error.failure() == FileFailure::kWrite ? power_texts::LogHeaderFailed(log_.path())
                                                       : power_texts::LogOpenFailed(log_.path()));
    return;
  }
  samples_.clear();
  ++samples_version_;
  run_start_ = clock_.Now();
  PowerTimer.enabled = true;
}

void PowerMonitor::MonitorStopClick() {
  StopRequested = true;
}

void PowerMonitor::VerlassenClick() {
  port_.CloseQuietly();
  Close();
}

void PowerMonitor::CloseBox() {
  if (!Monitoring()) {
    if (!Busy()) {
      VerlassenClick();
    }
    return;
  }
  StopRequested = true;
  if (tick_running_) {
    // The running tick sees the stop after its exchange and closes the window at its end.
    close_after_stop_ = true;
    return;
  }
  EndMonitoring();
  port_.CloseQuietly();
  Close();
}

void PowerMonitor::CPresetClick() {
  const std::optional<std::int16_t> level = PresetNumber(NumberInText(TPreset.text));
  if (!level) {
    ui_.Message(std::string(power_texts::kPresetRange));
    return;
  }
  PresetLevel = *level;
}

void PowerMonitor::PowerTimerTick() {
  // A tick that falls due while the previous one still waits for the device is skipped, so the
  // port never carries two exchanges.
  if (tick_running_ || !Monitoring()) {
    return;
  }
  const Operation running(*this);
  tick_running_ = true;
  last_outcome_.reset();
  Bytes reply;
  if (!StopRequested) {
    const PowerRequest request = BuildPowerRequest(PresetLevel);
    // A level set while the exchange runs waits for the next request.
    PresetLevel = request.PresetLevel;
    ExchangeResult result = dialogue_.Exchange(request.text, false);
    last_outcome_ = result.outcome;
    reply = std::move(result.data);
    if (reply.empty()) {
      StopRequested = true;
    }
  }
  if (!StopRequested) {
    const std::optional<PowerStatus> status = DecodePowerStatus(std::string_view(reply).substr(1));
    ShowStatus(status);
    if (status) {
      AddSample(*status);
      LogIfDue(*status);
    }
  }
  if (StopRequested) {
    EndMonitoring();
  }
  tick_running_ = false;
  if (close_after_stop_) {
    close_after_stop_ = false;
    port_.CloseQuietly();
    Close();
  }
}

void PowerMonitor::ShowStatus(const std::optional<PowerStatus>& status) {
  last_status_ = status;
  const PowerStatus empty;
  const PowerStatus& shown = status ? *status : empty;
  BatteryCapacity.text = shown.BatteryCapacity;
  BatteryCheckCapacity.text = shown.BatteryCheckCapacity;
  OperationVoltage.text = shown.OperationVoltage;
  BatteryVoltage.text = shown.BatteryVoltage;
  Temperature.text = shown.Temperature;
  ChargeControllerState.text = shown.ChargeControllerState;
}

void PowerMonitor::LogIfDue(const PowerStatus& status) {
  const auto now = static_cast<float>(clock_.SecondsSinceMidnight());
  if (!PowerLogDue(LastLogTime, now, LastLoggedState, status.StateCode)) {
    return;
  }
  LastLoggedState = status.StateCode;
  LastLogTime = static_cast<float>(clock_.SecondsSinceMidnight());
  try {
    log_.WriteStatusLine(status);
  } catch (const FileError&) {
    ui_.Message(power_texts::LogWriteFailed(log_.path()));
    StopRequested = true;
  }
}

void PowerMonitor::AddSample(const PowerStatus& status) {
  const PowerFields& f = status.fields;
  samples_.push_back({clock_.Now() - run_start_, f.charge / 10.0, f.capacity / 10.0,
                      f.supply_voltage / 1000.0, f.battery_voltage / 1000.0,
                      static_cast<double>(f.temperature - 100)});
  if (samples_.size() > kChartSamples) {
    samples_.pop_front();
  }
  ++samples_version_;
}

void PowerMonitor::EndMonitoring() {
  MonitorStart.enabled = true;
  MonitorStop.enabled = false;
  Verlassen.enabled = true;
  PowerTimer.enabled = false;
  log_.Close();
}

}  // namespace kv
