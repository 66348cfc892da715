#include "power/power_monitor_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "base/clock.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/qt_app.h"
#include "support/qt_window_rig.h"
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
  auto* chart = view.findChild<QChartView*>("PowerChart");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->chart()->series().size(), 5);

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
    auto* chart = open->findChild<QChartView*>("PowerChart");
    points = static_cast<QLineSeries*>(chart->chart()->series().front())->count();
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

}  // namespace
}  // namespace kv
