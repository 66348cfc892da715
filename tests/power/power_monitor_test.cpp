#include "power/power_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

#include "power/power_texts.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/timer_driver.h"
#include "support/window_rig.h"

namespace kv {
namespace {

using test::FakeClock;
using test::FakeComm;
using test::RecordingUi;
using test::TempDir;

const char* const kRefused = "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!";
const Bytes kHeader = "\r\n\r\n" + Bytes(140, '-') + "\r\n";

// The reply frame for a state code: a leading character, the six fields, CR.
Bytes Reply(const std::string& state = "0005") {
  return ">03CF03202EE01B58007D" + state + "\r";
}

std::tm At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return t;
}

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A KV III on the fake port: "A" to every call, the next scripted reply to every power request.
using PowerMonitorRig = test::WindowRig<PowerMonitor>;

class PowerMonitorTest : public ::testing::Test, protected PowerMonitorRig {
 protected:
  PowerMonitorTest()
      : PowerMonitorRig([](PowerMonitorRig& r) {
          return std::make_unique<PowerMonitor>(r.Make<FakeComm>(r.clock), r.settings, r.clock,
                                                r.ui, r.dir.File("PowerManagementLog.txt"));
        }),
        comm(Kept<FakeComm>()) {
    comm.peer = [this](FakeComm& c, const std::string& written) {
      if (written == "S") {
        c.Deliver("A", 0.01);
      } else if (!written.empty() && written[0] == '>') {
        requests.push_back(written);
        const Bytes answer = reply ? reply(static_cast<int>(requests.size())) : Reply();
        if (!answer.empty()) {
          c.Deliver(answer, 0.05);
        }
      }
    };
    window.Load();
  }

  // The timer's next tick, one second after the previous moment.
  void Tick(double after = 1.0) {
    clock.Advance(after);
    window.PowerTimerTick();
  }
  std::string Log() const { return dir.Read("PowerManagementLog.txt"); }
  std::vector<std::string> Shown() const {
    return {window.BatteryCapacity.text,  window.BatteryVoltage.text,
            window.OperationVoltage.text, window.BatteryCheckCapacity.text,
            window.Temperature.text,      window.ChargeControllerState.text};
  }
  void ExpectIdle() {
    EXPECT_FALSE(window.Monitoring());
    EXPECT_FALSE(window.PowerTimer.enabled);
    EXPECT_TRUE(window.MonitorStart.enabled);
    EXPECT_FALSE(window.MonitorStop.enabled);
    EXPECT_TRUE(window.Verlassen.enabled);
    EXPECT_FALSE(comm.IsOpen());
  }

  FakeComm& comm;
  std::vector<std::string> requests;
  std::function<Bytes(int n)> reply;
};

TEST_F(PowerMonitorTest, ShowsAndLogsTheDecodedStatus) {
  window.MonitorStartClick();
  EXPECT_TRUE(window.Monitoring());
  EXPECT_FALSE(window.MonitorStart.enabled);
  EXPECT_TRUE(window.MonitorStop.enabled);
  EXPECT_FALSE(window.Verlassen.enabled);
  EXPECT_EQ(Log(), kHeader);
  Tick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"97.5%", "7.000V", "12.000V", "80.0%", " 25°C",
                                               "Schnellladung"}));
  EXPECT_EQ(requests, std::vector<std::string>{">\xFF\r"});
  EXPECT_EQ(window.LastLoggedState, 5);
  // The line carries the local time of the moment it was written.
  EXPECT_EQ(Log(), kHeader + PowerLogLine(*DecodePowerStatus(Reply().substr(1)), At(12, 0, 1)));
  // Each exchange empties the traffic box first.
  Tick();
  EXPECT_EQ(window.datanz.text,
            "PC -> KV  S\r\nPC <- KV  A\r\nPC -> KV  >\xC3\xBF<CR>\r\nPC <- KV  "
            ">03CF03202EE01B58007D0005<CR>\r\nPC -> KV  A");
  EXPECT_EQ(window.Samples().size(), 2U);
  EXPECT_DOUBLE_EQ(window.Samples().back().charge, 97.5);
  EXPECT_DOUBLE_EQ(window.Samples().back().battery_voltage, 7.0);
  EXPECT_DOUBLE_EQ(window.Samples().back().temperature, 25.0);
  EXPECT_FALSE(comm.IsOpen());
  window.MonitorStopClick();
  Tick();
  ExpectIdle();
  EXPECT_EQ(requests.size(), 2U);  // the stop tick sends nothing
  EXPECT_EQ(Shown()[0], "97.5%");  // the display keeps its last values
}

TEST_F(PowerMonitorTest, PresetIsReadAsANumberAndSentOnce) {
  static const std::string kHuge = "1" + std::string(400, '0');
  struct Case {
    const char* text;
    std::int16_t level;  // PresetLevel after the click
    unsigned first;      // level byte of the first request
    unsigned second;
    bool refused;
  };
  const Case cases[] = {
      {"50", 50, 50, 255, false},
      {"101", 101, 255, 255, false},
      {"-5", -5, 255, 255, false},
      {"", 0, 0, 255, false},
      {" 4 2abc", 42, 42, 255, false},
      {"2.5", 2, 2, 255, false},
      {"3.5", 4, 4, 255, false},
      {"12.51", 13, 13, 255, false},
      {"-0.5", 0, 0, 255, false},
      {"32767", 32767, 255, 255, false},
      {"-32768.5", -32768, 255, 255, false},
      {"32767.5", -1, 255, 255, true},
      {"40000", -1, 255, 255, true},
      {"-1e9", -1, 255, 255, false},  // "e" ends the number: -1
      // Far beyond a double, so beyond 16 bits: refused, not taken as 0.
      {kHuge.c_str(), -1, 255, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    requests.clear();
    ui.messages.clear();
    window.Load();
    window.TPreset.text = c.text;
    window.CPresetClick();
    EXPECT_EQ(window.PresetLevel, c.level);
    if (c.refused) {
      EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(power_texts::kPresetRange)});
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
    window.MonitorStartClick();
    Tick();
    Tick();
    window.MonitorStopClick();
    Tick();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0], Bytes(">") + Char(c.first) + "\r");
    EXPECT_EQ(requests[1], Bytes(">") + Char(c.second) + "\r");
  }
}

TEST_F(PowerMonitorTest, LoadForgetsThePresetButKeepsTheLoggedState) {
  window.TPreset.text = "30";
  window.CPresetClick();
  window.MonitorStartClick();
  reply = [](int) { return Reply("0008"); };
  Tick();
  window.MonitorStopClick();
  Tick();
  window.TPreset.text = "70";
  window.CPresetClick();
  window.Load();
  EXPECT_EQ(window.PresetLevel, -1);
  // The box shows no level that would no longer be sent.
  EXPECT_EQ(window.TPreset.text, "");
  EXPECT_EQ(window.LastLoggedState, 8);
  EXPECT_FALSE(window.MonitorStop.enabled);
}

TEST_F(PowerMonitorTest, EachShowingStartsInTheDesignStateButKeepsTheFourStateFields) {
  window.MonitorStartClick();
  reply = [](int) { return Reply("0008"); };
  Tick();
  Tick();
  window.MonitorStopClick();
  Tick();
  ASSERT_EQ(Shown()[0], "97.5%");
  ASSERT_FALSE(window.datanz.text.empty());
  ASSERT_EQ(window.Samples().size(), 2U);
  const float last_log_time = window.LastLogTime;
  window.TPreset.text = "30";
  window.VerlassenClick();

  window.ClearClose();
  window.Load();
  // No value, line or point of the last showing passes for a live one.
  EXPECT_EQ(Shown(), std::vector<std::string>(6));
  EXPECT_EQ(window.TPreset.text, "");
  EXPECT_EQ(window.datanz.text, "");
  EXPECT_EQ(window.datanz.caret, 0U);
  EXPECT_TRUE(window.Samples().empty());
  EXPECT_EQ(window.Axes(), ChartAxes{});
  ExpectIdle();
  EXPECT_TRUE(window.CPreset.enabled);
  EXPECT_EQ(window.PowerTimer.interval, 1.0);
  // The window state lasts.
  EXPECT_TRUE(window.StopRequested);
  EXPECT_EQ(window.LastLogTime, last_log_time);
  EXPECT_EQ(window.LastLoggedState, 8);
  EXPECT_EQ(window.PresetLevel, -1);
}

TEST_F(PowerMonitorTest, ChartAxesGrowWithTheValuesInWholeSteps) {
  struct Case {
    const char* fields;  // the six fields of the reply
    AxisRange percent;
    AxisRange volts;
  };
  const Case cases[] = {
      // 97.5 %, 80 %, 12 V, 7 V, 25 °C: the design ranges.
      {"03CF03202EE01B58007D0005", {0, 100}, {0, 15}},
      // -100 °C, the lowest temperature the log holds.
      {"03CF03202EE01B5800000005", {-100, 100}, {0, 15}},
      // -1 °C and 108 % charge.
      {"043803202EE01B5800630005", {-20, 120}, {0, 15}},
      // 20 V from the supply unit, a battery at -0.5 V.
      {"03CF03204E20FE0C007D0005", {0, 100}, {-3, 21}},
      // 150 °C.
      {"03CF03202EE01B5800FA0005", {0, 160}, {0, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    window.Load();
    window.StopRequested = false;
    reply = [&c](int) { return ">" + Bytes(c.fields) + "\r"; };
    window.MonitorStartClick();
    Tick();
    ASSERT_EQ(window.Samples().size(), 1U);
    const ChartAxes axes = window.Axes();
    EXPECT_EQ(axes.percent, c.percent);
    EXPECT_EQ(axes.volts, c.volts);
    EXPECT_EQ(axes.seconds, (AxisRange{0, 60}));
    // Every value is inside the plot.
    const PowerSample& s = window.Samples().back();
    for (const double v : {s.charge, s.capacity, s.temperature}) {
      EXPECT_GE(v, axes.percent.low);
      EXPECT_LE(v, axes.percent.high);
    }
    for (const double v : {s.supply_voltage, s.battery_voltage}) {
      EXPECT_GE(v, axes.volts.low);
      EXPECT_LE(v, axes.volts.high);
    }
    window.MonitorStopClick();
    Tick();
  }
}

TEST_F(PowerMonitorTest, ChartShowsTheRunFromItsStartThenTheKeptHour) {
  window.MonitorStartClick();
  EXPECT_EQ(window.Axes().seconds, (AxisRange{0, 60}));
  Tick();
  EXPECT_EQ(window.Axes().seconds, (AxisRange{0, 60}));
  for (int i = 1; i < 90; ++i) {
    Tick();
  }
  // The exchange takes its time: a status comes a little after its tick.
  // Then the axis grows by whole minutes: it ends at the end of the newest status' minute, so it
  // changes once a minute, not at every status.
  const auto whole_minute = [](double s) { return std::fmod(s, 60.0) == 0.0; };
  int changes = 0;
  AxisRange last = window.Axes().seconds;
  for (int i = 0; i < 200; ++i) {
    Tick();
    const AxisRange now = window.Axes().seconds;
    const double newest = window.Samples().back().seconds;
    ASSERT_EQ(now.low, 0.0);
    ASSERT_TRUE(whole_minute(now.high)) << now.high;
    ASSERT_GE(now.high, newest);
    ASSERT_LT(now.high - newest, 60.0);
    changes += now == last ? 0 : 1;
    last = now;
  }
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 4);
  // The kept hour: from the minute of its oldest status to the end of the minute of the newest.
  for (std::size_t i = window.Samples().size(); i < PowerMonitor::kChartSamples + 10; ++i) {
    Tick();
  }
  ASSERT_EQ(window.Samples().size(), PowerMonitor::kChartSamples);
  EXPECT_GT(window.Samples().front().seconds, 10.0);
  EXPECT_LT(window.Samples().front().seconds, 12.0);
  EXPECT_EQ(window.Axes().seconds.low, 0.0);
  for (int i = 0; i < 60; ++i) {
    Tick();
  }
  ASSERT_GT(window.Samples().front().seconds, 60.0);
  const AxisRange moved = window.Axes().seconds;
  EXPECT_EQ(moved.low, 60.0);
  EXPECT_TRUE(whole_minute(moved.high)) << moved.high;
  EXPECT_LT(moved.high - window.Samples().back().seconds, 60.0);
  for (const PowerSample& s : window.Samples()) {
    ASSERT_GE(s.seconds, moved.low);
    ASSERT_LE(s.seconds, moved.high);
  }
}

TEST(PowerChartPoints, AllPointsWhileTheyFitElseLowAndHighOfEachColumn) {
  std::deque<PowerSample> samples;
  for (int i = 0; i < 3600; ++i) {
    PowerSample s;
    s.seconds = i;
    s.charge = 50.0 + (i % 7);
    s.temperature = 20.0;
    samples.push_back(s);
  }
  // Two peaks of one second each.
  samples[1234].charge = 99.0;
  samples[2345].charge = -5.0;
  const AxisRange seconds{0, 3599};

  // Fitting: every status as it came.
  const std::deque<PowerSample> few(samples.begin(), samples.begin() + 100);
  const std::vector<ChartPoint> all =
      PowerMonitor::SeriesPoints(few, &PowerSample::charge, {0, 99}, 100);
  ASSERT_EQ(all.size(), 100U);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], (ChartPoint{few[i].seconds, few[i].charge}));
  }

  for (const std::size_t max_points : {4U, 100U, 451U, 800U}) {
    SCOPED_TRACE(max_points);
    const std::vector<ChartPoint> points =
        PowerMonitor::SeriesPoints(samples, &PowerSample::charge, seconds, max_points);
    EXPECT_LE(points.size(), max_points);
    EXPECT_GE(points.size(), max_points / 2);
    EXPECT_TRUE(std::is_sorted(
        points.begin(), points.end(),
        [](const ChartPoint& a, const ChartPoint& b) { return a.seconds < b.seconds; }));
    // No peak is lost.
    EXPECT_NE(std::find(points.begin(), points.end(), ChartPoint{1234, 99.0}), points.end());
    EXPECT_NE(std::find(points.begin(), points.end(), ChartPoint{2345, -5.0}), points.end());
    // A flat series keeps one point a column.
    const std::vector<ChartPoint> flat =
        PowerMonitor::SeriesPoints(samples, &PowerSample::temperature, seconds, max_points);
    EXPECT_LE(flat.size(), max_points / 2);
    for (const ChartPoint& p : flat) {
      EXPECT_EQ(p.value, 20.0);
    }
  }

  // A new status changes only the newest column: the older points stay as they were drawn.
  // 402 points: 200 columns of 18 s each over the hour.
  const std::vector<ChartPoint> before =
      PowerMonitor::SeriesPoints(samples, &PowerSample::charge, {0, 3600}, 402);
  PowerSample next = samples.back();
  next.seconds = 3600;
  next.charge = 1.0;
  samples.push_back(next);
  const std::vector<ChartPoint> after =
      PowerMonitor::SeriesPoints(samples, &PowerSample::charge, {0, 3600}, 402);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(after.back(), (ChartPoint{3600, 1.0}));
}

TEST_F(PowerMonitorTest, StopDuringTheExchangeEndsMonitoringWithoutDecoding) {
  window.MonitorStartClick();
  ui.on_yield = [this] {
    if (!requests.empty()) {
      window.MonitorStopClick();
    }
  };
  Tick();
  EXPECT_EQ(requests.size(), 1U);
  EXPECT_EQ(Shown(), std::vector<std::string>(6));
  EXPECT_EQ(window.LastLoggedState, std::nullopt);
  EXPECT_EQ(Log(), kHeader);
  ExpectIdle();
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PowerMonitorTest, AShortReplyEmptiesTheDisplayAndLogsNothing) {
  window.MonitorStartClick();
  Tick();
  const float logged_at = window.LastLogTime;
  const std::string log = Log();
  // 24 characters with the leading one and the CR: too short; 25 are enough, the CR then
  // ending the last field.
  reply = [](int n) {
    return n == 2 ? Bytes(">03CF03202EE01B58007D00\r") : Bytes(">03CF03202EE01B58007D008\r");
  };
  Tick();
  EXPECT_EQ(Shown(), std::vector<std::string>(6));
  EXPECT_EQ(window.LastLoggedState, 5);
  EXPECT_EQ(window.LastLogTime, logged_at);
  EXPECT_EQ(Log(), log);
  EXPECT_TRUE(window.Monitoring());
  Tick();
  EXPECT_EQ(window.ChargeControllerState.text, "Ladung beendet");
  EXPECT_EQ(LogLines(Log()).size(), 5U);  // header and two lines
}

TEST_F(PowerMonitorTest, LogsAChangedStateAtOnceAndAnUnchangedOneEvery59AndAHalfSeconds) {
  std::string state = "0005";
  reply = [&state](int) { return Reply(state); };
  window.MonitorStartClick();
  const double start = clock.Now();
  // Every exchange takes the same virtual time, so tick starts differ as the decisions do.
  const auto tick_at = [&](double offset) {
    clock.Advance(start + offset - clock.Now());
    window.PowerTimerTick();
  };
  tick_at(1.0);
  EXPECT_EQ(LogLines(Log()).size(), 4U);
  tick_at(2.0);
  tick_at(60.4);
  EXPECT_EQ(LogLines(Log()).size(), 4U);
  tick_at(60.5);
  EXPECT_EQ(LogLines(Log()).size(), 5U);
  state = "0007";
  tick_at(61.5);
  EXPECT_EQ(LogLines(Log()).size(), 6U);
  EXPECT_NE(LogLines(Log()).back().find("Ladebetrieb: \xDC"
                                        "berladung"),
            std::string::npos);
  tick_at(62.5);
  EXPECT_EQ(LogLines(Log()).size(), 6U);
  EXPECT_EQ(window.LastLoggedState, 7);
}

TEST_F(PowerMonitorTest, MidnightCountsAsDue) {
  clock.SetLocalStart(At(23, 59, 40));
  window.MonitorStartClick();
  Tick();  // 23:59:41
  EXPECT_EQ(LogLines(Log()).size(), 4U);
  Tick(10.0);
  EXPECT_EQ(LogLines(Log()).size(), 4U);
  Tick(10.0);  // 00:00:01 of the next day, twenty seconds after the last line
  const std::vector<std::string> lines = LogLines(Log());
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines.back().substr(0, 19), "12-19-2026 00:00:01");
  Tick();
  EXPECT_EQ(LogLines(Log()).size(), 5U);
}

TEST_F(PowerMonitorTest, AFailedFirstExchangeLeavesOnlyTheRunHeader) {
  reply = [](int) { return Bytes(); };
  window.MonitorStartClick();
  Tick();
  EXPECT_EQ(ui.messages, std::vector<std::string>{kRefused});
  EXPECT_EQ(Log(), kHeader);
  ExpectIdle();
  // A new start appends a new run.
  reply = nullptr;
  window.MonitorStartClick();
  Tick();
  EXPECT_EQ(Log().substr(0, 2 * kHeader.size()), kHeader + kHeader);
  EXPECT_EQ(LogLines(Log()).size(), 7U);
}

TEST_F(PowerMonitorTest, ATickDueDuringAnExchangeIsSkipped) {
  window.MonitorStartClick();
  int nested = 0;
  ui.on_yield = [&] {
    if (nested < 3) {
      ++nested;
      window.PowerTimerTick();
    }
  };
  Tick();
  EXPECT_EQ(nested, 3);
  EXPECT_EQ(requests.size(), 1U);
  int opens = 0;
  for (const auto& e : comm.events) {
    opens += e.what == "open";
  }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(window.ChargeControllerState.text, "Schnellladung");
  EXPECT_TRUE(window.Monitoring());
}

TEST_F(PowerMonitorTest, TheCloseBoxEndsMonitoringAsAStopDoes) {
  // During an exchange: at the end of that tick.
  window.MonitorStartClick();
  ui.on_yield = [this] {
    if (!requests.empty() && !window.CloseRequested()) {
      window.CloseBox();
      EXPECT_FALSE(window.CloseRequested());
    }
  };
  {
    const Window::Operation view_running(window);  // as the view runs the tick
    Tick();
  }
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_EQ(Shown(), std::vector<std::string>(6));
  EXPECT_EQ(Log(), kHeader);
  ExpectIdle();

  // Between two ticks: at once.
  ui.on_yield = nullptr;
  window.ClearClose();
  window.Load();
  window.MonitorStartClick();
  Tick();
  window.CloseBox();
  EXPECT_TRUE(window.CloseRequested());
  ExpectIdle();
  const std::string log = Log();
  Tick();
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(requests.size(), 2U);

  // Idle: the window just closes.
  window.ClearClose();
  window.CloseBox();
  EXPECT_TRUE(window.CloseRequested());
}

TEST_F(PowerMonitorTest, VerlassenClosesThePortAndTheWindow) {
  comm.Open();
  window.VerlassenClick();
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_TRUE(window.CloseRequested());
}

TEST(PowerMonitorLog, ALogThatCannotBeOpenedKeepsMonitoringFromStarting) {
  FakeClock clock;
  RecordingUi ui{clock};
  FakeComm comm{clock};
  Settings settings;
  TempDir dir;
  PowerMonitor window{comm, settings, clock, ui, dir.File("missing/PowerManagementLog.txt")};
  window.Load();
  window.MonitorStartClick();
  EXPECT_EQ(ui.messages, std::vector<std::string>{power_texts::LogOpenFailed(window.LogPath())});
  EXPECT_NE(ui.messages[0].find("PowerManagementLog.txt lässt sich nicht öffnen"),
            std::string::npos);
  EXPECT_FALSE(window.Monitoring());
  EXPECT_TRUE(window.MonitorStart.enabled);
  EXPECT_FALSE(window.MonitorStop.enabled);
  EXPECT_TRUE(window.Verlassen.enabled);
  window.PowerTimerTick();
  EXPECT_TRUE(comm.Writes().empty());
}

#if defined(__linux__)
using test::FileSizeLimit;

TEST_F(PowerMonitorTest, ALogThatCannotBeWrittenEndsMonitoring) {
  window.MonitorStartClick();
  {
    const FileSizeLimit limit(kHeader.size() + 10);
    Tick();
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{power_texts::LogWriteFailed(window.LogPath())});
  EXPECT_NE(ui.messages[0].find("lässt sich nicht schreiben"), std::string::npos);
  ExpectIdle();
  EXPECT_EQ(Log().substr(0, kHeader.size()), kHeader);
}

// The log opens, but its header does not fit: the message says the file cannot be written, and
// no part of the header stays in the file.
TEST_F(PowerMonitorTest, ARunHeaderThatCannotBeWrittenSaysSoAndMonitoringDoesNotStart) {
  dir.Write("PowerManagementLog.txt", "earlier run\r\n");
  {
    const FileSizeLimit limit(20);
    window.MonitorStartClick();
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{power_texts::LogHeaderFailed(window.LogPath())});
  EXPECT_EQ(ui.messages[0], dir.File("PowerManagementLog.txt") +
                                " lässt sich nicht schreiben: Überwachung nicht gestartet!");
  ExpectIdle();
  window.PowerTimerTick();
  EXPECT_TRUE(comm.Writes().empty());
  EXPECT_EQ(Log(), "earlier run\r\n");
}

// A FIFO where the log should be: the opening fails at once, whether or not anything reads it.
TEST_F(PowerMonitorTest, AFifoWhereTheLogShouldBeKeepsMonitoringFromStartingAtOnce) {
  ASSERT_EQ(::mkfifo(dir.File("PowerManagementLog.txt").c_str(), 0600), 0);
  window.MonitorStartClick();
  EXPECT_EQ(ui.messages, std::vector<std::string>{power_texts::LogOpenFailed(window.LogPath())});
  EXPECT_NE(ui.messages[0].find("PowerManagementLog.txt lässt sich nicht öffnen"),
            std::string::npos);
  ExpectIdle();
  window.PowerTimerTick();
  EXPECT_TRUE(comm.Writes().empty());
}
#endif

// A day of monitoring in virtual time, from noon to noon, with the charger changing its state:
// the log holds exactly the lines of its rule (the first status, one a minute, one for every
// change of state, one after midnight, each with the time it was written), and what the window
// keeps stays within its bounds.
TEST_F(PowerMonitorTest, ADayOfMonitoringWritesTheLinesOfItsRuleAndStaysBounded) {
  constexpr int kTicks = 86400;
  // The state by tick: quick charge, a short overcharge, charging ended, then a battery check.
  const auto state_at = [](int tick) {
    return tick < 20000 ? 5 : tick < 20003 ? 7 : tick < 60000 ? 8 : 9;
  };
  int tick = 0;
  reply = [&](int) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(state_at(tick)));
    return Reply(code);
  };
  // The rule in whole seconds: every tick's exchange takes the same time, so two ticks' times of
  // day differ by whole seconds, and 59.5 s or more means a minute.
  std::vector<std::string> expected;
  const std::tm noon = At(12, 0, 0);
  int last_time = 0;
  int last_state = 0;
  for (int k = 1; k <= kTicks; ++k) {
    const int time_of_day = (12 * 3600 + k) % 86400;
    if (k == 1 || std::abs(time_of_day - last_time) >= 60 || state_at(k) != last_state) {
      std::tm at = noon;
      at.tm_sec += k;
      std::mktime(&at);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%m-%d-%Y %H:%M:%S", &at);
      expected.emplace_back(stamp);
      last_time = time_of_day;
      last_state = state_at(k);
    }
  }
  window.MonitorStartClick();
  std::size_t most_samples = 0;
  std::size_t longest_traffic = 0;
  // The timer runs the ticks a second apart, as the view's QTimer does.
  test::TimerDriver timer(clock, window, window.PowerTimer, [&] {
    ++tick;
    window.PowerTimerTick();
    most_samples = std::max(most_samples, window.Samples().size());
    longest_traffic = std::max(longest_traffic, window.datanz.text.size());
  });
  EXPECT_EQ(timer.Run(kTicks), kTicks);
  EXPECT_TRUE(window.Monitoring());
  EXPECT_TRUE(ui.messages.empty());
  const std::vector<std::string> lines = LogLines(Log());
  ASSERT_EQ(lines.size(), expected.size() + 3);  // after the header's three lines
  std::vector<std::string> stamps;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    stamps.push_back(lines[i].substr(0, 19));
  }
  EXPECT_EQ(stamps, expected);
  // Midnight: the first line of the new day comes with the first tick after it.
  EXPECT_NE(std::find(stamps.begin(), stamps.end(), "12-19-2026 00:00:00"), stamps.end());
  EXPECT_LE(most_samples, PowerMonitor::kChartSamples);
  EXPECT_LT(longest_traffic, 200U);  // one exchange at a time
  std::printf(
      "a day of monitoring: %d ticks, %zu log lines, at most %zu chart samples, traffic "
      "box at most %zu bytes\n",
      kTicks, stamps.size(), most_samples, longest_traffic);
}

}  // namespace
}  // namespace kv
