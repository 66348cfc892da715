#include "power/power_monitor_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "power/power_status.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/accessible_names.h"
#include "support/event_count.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/qt_app.h"
#include "support/qt_control_states.h"
#include "support/qt_window_rig.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

QDialog* OpenPowerMonitor() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("PowerMonitor") && w->isVisible()) {
      return qobject_cast<QDialog*>(w);
    }
  }
  return nullptr;
}

using PowerMonitorViewRig = test::WindowRig<PowerMonitor, PowerMonitorView>;

// The window in real time on COM1 at 9600,E, as the simulated device listens.
struct PowerMonitorViewTest : ::testing::Test, PowerMonitorViewRig {
  PowerMonitorViewTest()
      : PowerMonitorViewRig([](PowerMonitorViewRig& r) {
          return std::make_unique<PowerMonitor>(r.Port("sim:KV3"), r.settings, r.clock, r.ui,
                                                r.dir.File("PowerManagementLog.txt"));
        }),
        due(Kept<CommControl>()) {}

  CommControl& due;
};

TEST_F(PowerMonitorViewTest, NamesEveryControlAndShowsTheDesignState) {
  settings.Parity = "E";
  window.Load();
  PowerMonitorView view(window, ui, nullptr);
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Stromversorgungsmonitor der Kelvane"));
  EXPECT_FALSE(view.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(view.windowFlags() & Qt::WindowMaximizeButtonHint);
  const std::pair<const char*, const char*> controls[] = {
      {"MonitorStart", "Start"},
      {"MonitorStop", "Stopp"},
      {"Verlassen", "Verlassen"},
      {"BatteryCapacity", "Akkuladung"},
      {"BatteryVoltage", "Akkuspannung"},
      {"OperationVoltage", "Netzteilspannung"},
      {"BatteryCheckCapacity", "Akkukapazitaet"},
      {"Temperature", "Temperatur"},
      {"ChargeControllerState", "Ladebetrieb"},
      {"CPreset", "Akkuladung simulieren"},
      {"TPreset", "Akkuladung simulieren"},
      {"datanz", "PC <> KV  Ausgetauschte Daten"},
      {"LabelPercent", "%"},
  };
  for (const auto& [name, caption] : controls) {
    SCOPED_TRACE(name);
    auto* widget = view.findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(caption));
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(name));
  }
  EXPECT_TRUE(view.findChild<QPushButton*>("MonitorStart")->isEnabled());
  EXPECT_FALSE(view.findChild<QPushButton*>("MonitorStop")->isEnabled());
  EXPECT_EQ(view.findChild<QPushButton*>("CPreset")->text(),
            QStringLiteral("Akkuladung simulieren"));
  auto* datanz = view.findChild<QPlainTextEdit*>("datanz");
  EXPECT_TRUE(datanz->isReadOnly());
  EXPECT_EQ(datanz->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(datanz->font().family(), QStringLiteral("Courier"));
  auto* chart = view.findChild<PowerChart*>("PowerChart");
  ASSERT_NE(chart, nullptr);
  for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
    EXPECT_TRUE(chart->Series(i).empty()) << i;
  }

  // What the person types is the logic's TPreset.
  auto* preset = view.findChild<QLineEdit*>("TPreset");
  preset->setFocus();
  preset->insert(QStringLiteral("42"));
  emit preset->textEdited(preset->text());
  EXPECT_EQ(window.TPreset.text, "42");
  view.findChild<QPushButton*>("CPreset")->click();
  EXPECT_EQ(window.PresetLevel, 42);
}

TEST_F(PowerMonitorViewTest, MonitorsTheSimulatedDeviceUntilTheCloseBox) {
  settings.Parity = "E";
  ui.RegisterView<PowerMonitor, PowerMonitorView>();
  QString charge;
  QString state;
  qsizetype points = 0;
  bool closed_while_running = false;
  bool forced = false;
  QTimer::singleShot(200, [&] {
    QDialog* open = OpenPowerMonitor();
    ASSERT_NE(open, nullptr);
    open->findChild<QPushButton*>("MonitorStart")->click();
  });
  // Once the chart shows two statuses, the close box.
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    QDialog* open = OpenPowerMonitor();
    if (open == nullptr) {
      return;
    }
    auto* chart = open->findChild<PowerChart*>("PowerChart");
    points = static_cast<qsizetype>(chart->Series(0).size());
    if (points < 2) {
      return;
    }
    sampler.stop();
    charge = open->findChild<QLineEdit*>("BatteryCapacity")->text();
    state = open->findChild<QLineEdit*>("ChargeControllerState")->text();
    closed_while_running = window.Monitoring();
    open->reject();
  });
  sampler.start(50);
  QTimer::singleShot(15000, [&] {
    if (QDialog* open = OpenPowerMonitor()) {
      forced = true;
      open->done(0);
    }
  });
  ui.ShowModal(window);
  EXPECT_FALSE(forced);
  EXPECT_TRUE(closed_while_running);
  EXPECT_TRUE(charge.endsWith(QLatin1Char('%'))) << charge.toStdString();
  EXPECT_FALSE(state.isEmpty());
  EXPECT_GE(points, 2);
  EXPECT_FALSE(window.Monitoring());
  EXPECT_FALSE(due.IsOpen());
  const std::string log = dir.Read("PowerManagementLog.txt");
  EXPECT_EQ(log.substr(0, 146), "\r\n\r\n" + std::string(140, '-') + "\r\n");
  EXPECT_NE(log.find("Akkuldg: "), std::string::npos);
}

// Every control of the window as it opens.
const std::vector<test::ControlState> kPowerMonitorDesign = {
    {"MonitorStart", "Start"},
    {"MonitorStop", "Stopp", false},
    {"Verlassen", "Verlassen"},
    {"LabelBatteryCapacity", "Akkuladung"},
    {"BatteryCapacity", ""},
    {"LabelBatteryVoltage", "Akkuspannung"},
    {"BatteryVoltage", ""},
    {"LabelOperationVoltage", "Netzteilspannung"},
    {"OperationVoltage", ""},
    {"LabelBatteryCheckCapacity", "Akkukapazitaet"},
    {"BatteryCheckCapacity", ""},
    {"LabelTemperature", "Temperatur"},
    {"Temperature", ""},
    {"LabelChargeControllerState", "Ladebetrieb"},
    {"ChargeControllerState", ""},
    {"CPreset", "Akkuladung simulieren"},
    {"TPreset", ""},
    {"LabelPercent", "%"},
    {"LabelDatanz", "PC <> KV  Ausgetauschte Daten"},
    {"datanz", ""},
};

// The chart of a window as it opens: no point in any series, every axis at its design range.
void ExpectEmptyChart(PowerChart* chart) {
  ASSERT_NE(chart, nullptr);
  for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
    EXPECT_TRUE(chart->Series(i).empty()) << PowerChart::SeriesName(i).toStdString();
  }
  EXPECT_EQ(chart->Axes(), ChartAxes{});
}

std::vector<Bytes> PowerRequests(const SimDevice& device) {
  std::vector<Bytes> out;
  for (const Bytes& unit : device.units()) {
    if (!unit.empty() && unit[0] == '>') {
      out.push_back(unit);
    }
  }
  return out;
}

TEST_F(PowerMonitorViewTest, EachShowingStartsAsDesignedAndKeepsOnlyTheStateFields) {
  settings.Parity = "E";
  const auto value_shown = [this] {
    QLineEdit* box = Find<QLineEdit>("BatteryCapacity");
    return OpenWindow() != nullptr && box != nullptr && !box->text().isEmpty();
  };
  const auto idle = [this] { return OpenWindow() != nullptr && !window.Monitoring(); };

  // First showing: monitoring until the chart holds two statuses, then a level typed and taken
  // but never sent.
  QString first_state;
  int first_points = 0;
  std::int16_t level_taken = -1;
  ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, kPowerMonitorDesign);
    Find<QPushButton>("MonitorStart")->click();
    // The steps run after this call has returned: they hold what they use themselves.
    QDialog* dialog = &open;
    const auto points = [this] {
      return static_cast<int>(Find<PowerChart>("PowerChart")->Series(0).size());
    };
    test::When(
        dialog, [=] { return value_shown() && points() >= 2; },
        [&, dialog, points] {
          first_state = Find<QLineEdit>("ChargeControllerState")->text();
          first_points = points();
          Find<QPushButton>("MonitorStop")->click();
          test::When(dialog, idle, [&] {
            QTest::keyClicks(Find<QLineEdit>("TPreset"), QStringLiteral("42"));
            Find<QPushButton>("CPreset")->click();
            level_taken = window.PresetLevel;
            Find<QPushButton>("Verlassen")->click();
          });
        });
  });
  ASSERT_GE(first_points, 2);
  ASSERT_EQ(level_taken, 42);
  ASSERT_TRUE(window.LastLoggedState.has_value());
  EXPECT_EQ(QString::fromStdString(ChargeStateText(*window.LastLoggedState)), first_state);
  const std::optional<std::int32_t> logged_state = window.LastLoggedState;
  const float logged_at = window.LastLogTime;
  const std::size_t first_requests = PowerRequests(device()).size();

  // Second showing: nothing of the first is on screen, the state fields are as it left them, and
  // the level taken there is not sent.
  std::optional<std::int32_t> state_at_open;
  float log_time_at_open = 0.0F;
  bool stop_at_open = false;
  std::int16_t level_at_open = 0;
  QString second_charge;
  ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, kPowerMonitorDesign);
    ExpectEmptyChart(Find<PowerChart>("PowerChart"));
    state_at_open = window.LastLoggedState;
    log_time_at_open = window.LastLogTime;
    stop_at_open = window.StopRequested;
    level_at_open = window.PresetLevel;
    Find<QPushButton>("MonitorStart")->click();
    QDialog* dialog = &open;
    test::When(dialog, value_shown, [&, dialog] {
      second_charge = Find<QLineEdit>("BatteryCapacity")->text();
      Find<QPushButton>("MonitorStop")->click();
      test::When(dialog, idle, [this] { Find<QPushButton>("Verlassen")->click(); });
    });
  });
  EXPECT_EQ(state_at_open, logged_state);
  EXPECT_EQ(log_time_at_open, logged_at);
  EXPECT_TRUE(stop_at_open);
  EXPECT_EQ(level_at_open, -1);
  EXPECT_TRUE(second_charge.endsWith(QLatin1Char('%'))) << second_charge.toStdString();
  const std::vector<Bytes> requests = PowerRequests(device());
  ASSERT_GT(requests.size(), first_requests);
  for (std::size_t i = first_requests; i < requests.size(); ++i) {
    ASSERT_EQ(requests[i].size(), 3U);
    EXPECT_NE(static_cast<unsigned char>(requests[i][1]), 42U) << "request " << i;
  }
}

// Counts the paint events of a window and of everything in it.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(object);
      if (widget != nullptr && (widget == window_ || window_->isAncestorOf(widget))) {
        ++paints;
      }
    }
    return false;
  }

 private:
  QWidget* window_;
};

// Characters the device sent in the traffic box's lines.
std::size_t ReceivedCharacters(const std::string& log) {
  std::size_t count = 0;
  std::size_t at = 0;
  while ((at = log.find("PC <- KV  ", at)) != std::string::npos) {
    at += 10;
    const std::size_t end = log.find("\r\n", at);
    count += (end == std::string::npos ? log.size() : end) - at;
  }
  return count;
}

TEST_F(PowerMonitorViewTest, RendersAFewTimesAnExchangeAndNothingWhileIdle) {
  settings.Parity = "E";
  ui.RegisterView<PowerMonitor, PowerMonitorView>();
  bool started = false;
  std::uint64_t renders_at_start = 0;
  std::uint64_t renders_after_ticks = 0;
  std::size_t received = 0;
  int ticks_seen = 0;
  std::uint64_t renders_idle_start = 0;
  std::uint64_t renders_idle_end = 0;
  int idle_paints = -1;
  std::unique_ptr<PaintCounter> painted;
  bool forced = false;
  QTimer::singleShot(300, [&] {
    QDialog* open = OpenPowerMonitor();
    ASSERT_NE(open, nullptr);
    renders_at_start = ui.RenderPasses();
    started = true;
    open->findChild<QPushButton*>("MonitorStart")->click();
  });
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QDialog* open = OpenPowerMonitor();
    if (open == nullptr || !started) {
      return;
    }
    if (ticks_seen < 3) {
      ticks_seen = static_cast<int>(window.Samples().size());
      if (ticks_seen >= 3) {
        renders_after_ticks = ui.RenderPasses();
        received = ReceivedCharacters(window.datanz.text);
        open->findChild<QPushButton*>("MonitorStop")->click();
      }
      return;
    }
    if (window.Monitoring()) {
      return;
    }
    // Stopped: the window waits for the person now.
    if (!painted) {
      painted = std::make_unique<PaintCounter>(open);
      renders_idle_start = ui.RenderPasses();
      QTimer::singleShot(600, [&, open] {
        idle_paints = painted->paints;
        renders_idle_end = ui.RenderPasses();
        painted.reset();
        open->reject();
      });
    }
  });
  watcher.start(20);
  QTimer::singleShot(20000, [&] {
    if (QDialog* open = OpenPowerMonitor()) {
      forced = true;
      open->done(0);
    }
  });
  ui.ShowModal(window);
  ASSERT_FALSE(forced);
  ASSERT_GE(ticks_seen, 3);
  // Each exchange brings the device's reply character by character; the window is rendered a
  // few times an exchange, not once a character.
  const std::uint64_t renders = renders_after_ticks - renders_at_start;
  // (The box holds the last exchange.)
  EXPECT_GE(received, 26U);
  EXPECT_LE(renders, 3U * 5U) << renders << " renders for three exchanges of " << received
                              << " characters";
  // Waiting, it renders and paints nothing.
  EXPECT_EQ(renders_idle_end, renders_idle_start);
  EXPECT_EQ(idle_paints, 0);
}

TEST_F(PowerMonitorViewTest, TextPutInThroughTheAccessibilityInterfaceIsTheLevelSent) {
  settings.Parity = "E";
  window.Load();
  PowerMonitorView view(window, ui, nullptr);
  auto* preset = view.findChild<QLineEdit*>("TPreset");
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(preset);
  ASSERT_NE(access, nullptr);
  access->setText(QAccessible::Value, QStringLiteral("50"));
  EXPECT_EQ(preset->text(), QStringLiteral("50"));
  EXPECT_EQ(window.TPreset.text, "50");
  view.findChild<QPushButton*>("CPreset")->click();
  EXPECT_EQ(window.PresetLevel, 50);
}

// The boxes of numbers are laid out without shaping, each character its glyph, which costs less
// at every reading; they look as the same boxes shaped do, for every kind of value they show.
TEST_F(PowerMonitorViewTest, TheNumberBoxesLookAsShapedBoxesDo) {
  ui.RegisterView<PowerMonitor, PowerMonitorView>();
  PowerMonitorView view(window, ui, nullptr);
  std::vector<std::string> texts;
  for (std::int32_t tenths = 0; tenths <= 1000; tenths += 37) {
    texts.push_back(PercentText(tenths));
  }
  for (std::int32_t millivolts = 0; millivolts <= 30000; millivolts += 777) {
    texts.push_back(VoltText(millivolts));
  }
  for (std::int32_t value = 0; value <= 255; value += 7) {
    texts.push_back(TemperatureText(value));
  }
  for (const char* name : {"BatteryCapacity", "BatteryVoltage", "OperationVoltage",
                           "BatteryCheckCapacity", "Temperature"}) {
    SCOPED_TRACE(name);
    auto* box = view.findChild<QLineEdit*>(QString::fromUtf8(name));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->font().styleStrategy() & QFont::PreferNoShaping);
    // Two boxes as the window's, one with its font and one with that font shaped.
    QLineEdit unshaped;
    QLineEdit shaped;
    QFont font = box->font();
    unshaped.setFont(font);
    font.setStyleStrategy(QFont::PreferDefault);
    shaped.setFont(font);
    for (QLineEdit* edit : {&unshaped, &shaped}) {
      edit->setStyle(box->style());
      edit->setReadOnly(true);
      edit->resize(box->sizeHint().expandedTo(box->minimumSize()));
    }
    for (const std::string& text : texts) {
      unshaped.setText(QString::fromStdString(text));
      shaped.setText(QString::fromStdString(text));
      const QImage got = unshaped.grab().toImage();
      const QImage expected = shaped.grab().toImage();
      EXPECT_EQ(got, expected) << text << ": " << got.width() << "x" << got.height() << ", shaped "
                               << expected.width() << "x" << expected.height();
    }
  }
}

TEST_F(PowerMonitorViewTest, ScreenReadersFindEveryControlAndTheChartIsNoTabStop) {
  window.Load();
  PowerMonitorView view(window, ui, nullptr);
  test::ExpectEveryControlNamed(&view);
  auto* chart = view.findChild<PowerChart*>("PowerChart");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(chart->accessibleName(), QStringLiteral("Verlauf der Überwachung"));
}

// The window on a scripted KV III in virtual time, the view beside it, rendered by hand.
struct ChartRig {
  ChartRig() {
    comm.peer = [this](test::FakeComm& c, const std::string& written) {
      if (written == "S") {
        c.Deliver("A", 0.01);
      } else if (!written.empty() && written[0] == '>') {
        ++requests;
        c.Deliver(fields(requests), 0.05);
      }
    };
    window.Load();
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
  }
  void Tick() {
    clock.Advance(1.0);
    window.PowerTimerTick();
  }

  QApplication& app = test::QtApp();  // before any widget
  test::FakeClock clock;
  test::RecordingUi logic_ui{clock};
  test::FakeComm comm{clock};
  Settings settings;
  test::TempDir dir;
  PowerMonitor window{comm, settings, clock, logic_ui, dir.File("PowerManagementLog.txt")};
  QtUi ui;
  PowerMonitorView view{window, ui, nullptr};
  int requests = 0;
  // The reply to the nth request: 97.5 %, 80 %, 12 V, 7 V, 25 °C, a peak of 90 °C at the 1000th.
  std::function<Bytes(int n)> fields = [](int n) -> Bytes {
    return n == 1000 ? ">03CF03202EE01B5800BE0005\r" : ">03CF03202EE01B58007D0005\r";
  };
};

TEST(PowerMonitorChart, AFullChartDrawsNoMorePointsThanPixelsAndOnlyWhatIsNew) {
  ChartRig rig;
  auto* chart = rig.view.findChild<PowerChart*>("PowerChart");
  ASSERT_NE(chart, nullptr);
  rig.window.MonitorStartClick();
  for (std::size_t i = 0; i < PowerMonitor::kChartSamples + 30; ++i) {
    rig.Tick();
    if (i % 200 == 0) {
      rig.view.Render();
    }
  }
  rig.view.Render();
  ASSERT_EQ(rig.window.Samples().size(), PowerMonitor::kChartSamples);
  const auto width = static_cast<std::size_t>(chart->PlotArea().width());
  ASSERT_GT(width, 100U);
  for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
    EXPECT_LE(chart->Series(i).size(), width) << i;
    EXPECT_GT(chart->Series(i).size(), 0U) << i;
  }
  // The peak of one second is still drawn among an hour of statuses.
  double highest = 0.0;
  for (const ChartPoint& p : chart->Series(4)) {
    highest = std::max(highest, p.value);
  }
  EXPECT_EQ(highest, 90.0);

  // While the axes stay, each new status paints two strips of the plot at most (where the
  // oldest points go and where the newest come), not the plot.
  QApplication::processEvents();
  test::PaintedRegion painted(*chart);
  int strips = 0;
  for (int i = 0; i < 60; ++i) {
    const ChartAxes before = rig.window.Axes();
    rig.Tick();
    rig.view.Render();
    painted.region = QRegion();
    QApplication::processEvents();
    if (rig.window.Axes() != before || painted.region.isEmpty()) {
      continue;
    }
    ++strips;
    EXPECT_LE(painted.region.rectCount(), 2) << i;
    int across = 0;
    for (const QRect& r : painted.region) {
      across += r.width();
    }
    EXPECT_LT(across, chart->PlotArea().width() / 4) << i;
  }
  EXPECT_GT(strips, 0);
}

// A chart given another width tells its view, whose series then get as many points as the plot
// has columns; another height, or grown axes that leave the width, tell nothing.
TEST(PowerMonitorChart, ANewPlotWidthIsToldOnce) {
  test::QtApp();
  PowerChart chart(nullptr);
  chart.resize(640, 360);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  int told = 0;
  chart.OnPlotResized([&] { ++told; });
  const int wide = chart.PlotArea().width();
  chart.resize(500, 360);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(chart.PlotArea().width(), wide - 140);
  chart.resize(500, 300);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(chart.PlotArea().width(), wide - 140);
  // Axes whose values are wider take room beside the plot: the caller reads the width after.
  ChartAxes grown;
  grown.percent = {-100.0, 100.0};
  chart.SetAxes(grown);
  EXPECT_EQ(told, 1);
  EXPECT_LT(chart.PlotArea().width(), wide - 140);
}

// A strip painted over the last picture gives the picture the chart paints whole: for statuses
// coming in the first minute, for the full hour moving on, and for a series dropping out.
TEST(PowerMonitorChart, WhatAStripPaintsIsWhatTheWholeChartPaints) {
  test::QtApp();
  PowerChart chart(nullptr);
  chart.resize(640, 360);
  chart.show();
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  // The chart paints the region over what the picture holds.
  const auto picture = [&chart](QImage& image, const QRegion& region) {
    chart.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
  };
  const auto whole = [&chart] {
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
  };
  const auto wave = [](double s, double scale) { return 50.0 + scale * std::sin(s / 7.0); };
  struct Case {
    const char* what;
    ChartAxes axes;
    double first;  // seconds of the first status
    int before;    // statuses before the change
    int step;      // seconds between statuses
  };
  const Case cases[] = {
      {"first minute", ChartAxes{}, 0.0, 20, 1},
      {"full hour", ChartAxes{{0, 3660}, {0, 100}, {0, 15}}, 60.0, 1200, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart.SetAxes(c.axes);
    std::array<std::vector<ChartPoint>, PowerChart::kSeries> points;
    for (int n = 0; n < c.before; ++n) {
      const double s = c.first + n * c.step;
      for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
        points[i].push_back({s, wave(s + 10.0 * static_cast<double>(i), i == 4 ? 40.0 : 4.0)});
      }
    }
    for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
      chart.SetSeries(i, points[i]);
    }
    QApplication::processEvents();
    QImage shown = whole();
    // The next status: the oldest goes in the full hour, the newest comes in both.
    test::PaintedRegion painted(chart);
    const double next = c.first + c.before * c.step;
    for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
      if (c.before > 100) {
        points[i].erase(points[i].begin());
      }
      points[i].push_back({next, i == 4 ? 95.0 : 1.0});
      chart.SetSeries(i, points[i]);
    }
    QApplication::processEvents();
    // What the chart asked to paint; rendering the pictures below paints as well.
    const QRegion strips = painted.Take();
    ASSERT_FALSE(strips.isEmpty());
    EXPECT_LT(strips.boundingRect().width(), chart.width()) << "a strip, not the chart";
    picture(shown, strips);
    const QImage expected = whole();
    EXPECT_EQ(shown, expected);
  }
  // A series emptied: its points go, the others stay.
  test::PaintedRegion painted(chart);
  QImage shown = whole();
  chart.SetSeries(2, {});
  QApplication::processEvents();
  const QRegion strips = painted.Take();
  ASSERT_FALSE(strips.isEmpty());
  picture(shown, strips);
  EXPECT_EQ(shown, whole());
}

TEST(PowerMonitorChart, NegativeTemperaturesAndHighVoltagesAreInsideThePlot) {
  ChartRig rig;
  // -100 °C and 21.5 V from the supply unit.
  rig.fields = [](int) -> Bytes { return ">03CF032053FC1B5800000005\r"; };
  auto* chart = rig.view.findChild<PowerChart*>("PowerChart");
  rig.window.MonitorStartClick();
  rig.Tick();
  rig.view.Render();
  const ChartAxes axes = chart->Axes();
  EXPECT_LE(axes.percent.low, -100.0);
  EXPECT_GE(axes.percent.high, 100.0);
  EXPECT_GE(axes.volts.high, 21.5);
  // Every point the chart holds lies on its axes.
  for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
    const AxisRange values = i == 2 || i == 3 ? axes.volts : axes.percent;
    ASSERT_FALSE(chart->Series(i).empty());
    for (const ChartPoint& p : chart->Series(i)) {
      EXPECT_GE(p.value, values.low) << i;
      EXPECT_LE(p.value, values.high) << i;
      EXPECT_GE(p.seconds, axes.seconds.low);
      EXPECT_LE(p.seconds, axes.seconds.high);
    }
  }
  // The axes say their units.
  const QString percent = PowerChart::AxisTitle(PowerChart::Axis::kPercent);
  const QString volts = PowerChart::AxisTitle(PowerChart::Axis::kVolts);
  const QString seconds = PowerChart::AxisTitle(PowerChart::Axis::kSeconds);
  EXPECT_TRUE(percent.contains(QStringLiteral("°C"))) << percent.toStdString();
  EXPECT_TRUE(percent.contains(QStringLiteral("%")));
  EXPECT_TRUE(volts.contains(QStringLiteral("V")));
  EXPECT_TRUE(seconds.contains(QStringLiteral("s")));
  // And say them whole: each title fits beside (or under) the plot, so none is cut short.
  const QRect plot = chart->PlotArea();
  const QFontMetrics metrics(chart->font());
  EXPECT_LE(metrics.horizontalAdvance(percent), plot.height());
  EXPECT_LE(metrics.horizontalAdvance(volts), plot.height());
  EXPECT_LE(metrics.horizontalAdvance(seconds), plot.width());
  // The wider values of the grown axes leave the plot inside the chart.
  EXPECT_GT(plot.left(), 0);
  EXPECT_LT(plot.right(), chart->width() - 1);
}

TEST(PowerMonitorFocus, StartingLeavesTheFocusOnStoppAndStoppingOnStart) {
  ChartRig rig;
  rig.view.activateWindow();
  auto* start = rig.view.findChild<QPushButton*>("MonitorStart");
  auto* stop = rig.view.findChild<QPushButton*>("MonitorStop");
  start->setFocus();
  start->click();
  ASSERT_TRUE(rig.window.Monitoring());
  EXPECT_EQ(rig.view.focusWidget(), stop);
  rig.Tick();
  rig.view.Render();
  EXPECT_EQ(rig.view.focusWidget(), stop);
  stop->click();
  rig.Tick();
  rig.view.Render();
  ASSERT_FALSE(rig.window.Monitoring());
  EXPECT_EQ(rig.view.focusWidget(), start);
}

}  // namespace
}  // namespace kv
