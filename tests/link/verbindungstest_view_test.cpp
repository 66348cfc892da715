#include "link/verbindungstest_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "base/clock.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/qt_app.h"

namespace kv {
namespace {

QDialog* OpenConnectionTestWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("Verbindungstest") && w->isVisible()) {
      return qobject_cast<QDialog*>(w);
    }
  }
  return nullptr;
}

QString LabelText(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

TEST(VerbindungstestView, ShowsThePairsWhileSearchingAndClosesItself) {
  test::QtApp();
  SteadyClock clock;
  SimConfig config;
  config.line = LineSettings{2400, 'O', 7, 1};
  SimDevice device(config);
  SimPort due(device, clock);
  Settings settings;
  settings.ComPort = "2";
  settings.BaudRate = "2400";
  settings.Parity = "E";
  QtUi ui;
  ui.RegisterView<Verbindungstest, VerbindungstestView>();
  Verbindungstest window(due, settings, clock, ui);

  QStringList pairs;
  QString title, heading, baud_label, parity_label, port_label;
  bool heading_larger = false;
  bool forced_close = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    QDialog* open = OpenConnectionTestWindow();
    if (open == nullptr) {
      return;
    }
    title = open->windowTitle();
    heading = LabelText(open, "Label3");
    baud_label = LabelText(open, "Label1");
    parity_label = LabelText(open, "Label2");
    port_label = LabelText(open, "COM");
    const auto* label3 = open->findChild<QLabel*>(QStringLiteral("Label3"));
    const auto* label1 = open->findChild<QLabel*>(QStringLiteral("Label1"));
    heading_larger = label3 != nullptr && label1 != nullptr &&
                     label3->font().pointSizeF() > label1->font().pointSizeF();
    const QString pair =
        LabelText(open, "Baudanz") + QLatin1Char(' ') + LabelText(open, "Paritätanz");
    if (pairs.isEmpty() || pairs.back() != pair) {
      pairs << pair;
    }
  });
  sampler.start(1);
  // Should the window fail to close itself, the test ends instead of hanging.
  QTimer::singleShot(20000, [&] {
    if (QDialog* open = OpenConnectionTestWindow()) {
      forced_close = true;
      open->reject();
    }
  });

  ui.ShowModal(window);
  sampler.stop();

  EXPECT_FALSE(forced_close);
  EXPECT_EQ(OpenConnectionTestWindow(), nullptr);
  EXPECT_EQ(title, QStringLiteral("Verbindung mit Kelvane prüfen"));
  EXPECT_EQ(heading, QStringLiteral("Testparameter"));
  EXPECT_TRUE(heading_larger);
  EXPECT_EQ(baud_label, QStringLiteral("Baudrate:"));
  EXPECT_EQ(parity_label, QStringLiteral("Parität:"));
  EXPECT_EQ(port_label, QStringLiteral("Schnittstelle: COM2"));
  pairs.removeAll(QStringLiteral(" "));  // before the test starts
  EXPECT_EQ(pairs, (QStringList{"2400 gerade", "2400 ungerade"}));
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.Parity, "O");
}

}  // namespace
}  // namespace kv
