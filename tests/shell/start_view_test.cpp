#include "shell/start_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

class StubWindow : public Window {
 public:
  std::string_view Name() const override { return "Verbindungstest"; }
};

// The main window as the program shows it, with only the connection test window present.
class StartViewTest : public ::testing::Test {
 protected:
  void Show(const std::string& config) {
    test::QtApp();
    if (!config.empty()) {
      dir.Write("KV.CFG", config);
    }
    windows.Verbindungstest = &verbindungstest;
    start = std::make_unique<Start>(settings, ui, windows, dir.File("KV.CFG"));
    start->ComPortTips = tips;
    start->Load();
    shown = std::make_unique<StartView>(*start, ui);
    shown->show();
  }

  test::TempDir dir;
  Settings settings;
  QtUi ui;
  StubWindow verbindungstest;
  StartWindows windows;
  std::unique_ptr<Start> start;
  std::unique_ptr<StartView> shown;
  std::function<std::vector<std::string>()> tips;  // what the system says of COM1..COM4
};

TEST_F(StartViewTest, ShowsTheMenuTreeAndMarksTheChosenPort) {
  Show("\\C\\3\r\nEDT\r\n");
  StartView& view = *shown;

  EXPECT_EQ(view.windowTitle(), QStringLiteral("Wartung Kelvane"));
  // The top level of the menu bar, in order.
  QStringList top;
  for (QAction* a : view.menuBar()->actions()) {
    if (a->isVisible()) {
      top << a->text();
    }
  }
  EXPECT_EQ(top, (QStringList{"&Datei", "Update", "Verbindungstest", "Datenaustausch",
                              "COM:", "Tools", "&?"}));
  const std::pair<const char*, const char*> entries[] = {
      {"MenuDateiEnde", "&Ende"},
      {"MenuUpTab", "Update Tabellen"},
      {"MenUpPro", "Update Programm Kelvane II + III"},
      {"MenuCOM1", "COM1:"},
      {"MenuCOM2", "COM2:"},
      {"MenuCOM3", "COM3: <"},
      {"MenuCOM4", "COM4:"},
      {"MenueToolsFirmwareKV3", "Firmware KV3 verpacken"},
      {"MenuPowerMonitor", "Stromversorgungsmonitor KV III"},
      {"MenuModem", "Modem"},
  };
  for (const auto& [name, caption] : entries) {
    QAction* action = view.Entry(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->text(), QString::fromUtf8(caption)) << name;
  }
  EXPECT_FALSE(view.Entry("MenuModem")->isVisible());  // no \M\ in KV.CFG
  EXPECT_TRUE(view.Entry("MenuVerb")->isEnabled());
  EXPECT_FALSE(view.Entry("MenuDaten")->isEnabled());  // its window is not there

  view.Entry("MenuCOM1")->trigger();
  EXPECT_EQ(view.Entry("MenuCOM1")->text(), QStringLiteral("COM1: <"));
  EXPECT_EQ(view.Entry("MenuCOM3")->text(), QStringLiteral("COM3:"));
  EXPECT_EQ(settings.ComPort, "1");
}

TEST_F(StartViewTest, ComEntriesCarryTheirDeviceAsToolTipAndStatusTip) {
  std::vector<std::string> says = {"/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K",
                                   "/dev/ttyS1 – nicht vorhanden", "sim:KV3",
                                   "/dev/ttyS3 – nicht vorhanden"};
  tips = [&] { return says; };
  Show("");
  StartView& view = *shown;
  const char* names[] = {"MenuCOM1", "MenuCOM2", "MenuCOM3", "MenuCOM4"};
  const auto expect_tips = [&] {
    for (int i = 0; i < 4; ++i) {
      QAction* action = view.Entry(names[i]);
      ASSERT_NE(action, nullptr) << names[i];
      EXPECT_EQ(action->toolTip(), QString::fromStdString(says[static_cast<std::size_t>(i)]));
      EXPECT_EQ(action->statusTip(), QString::fromStdString(says[static_cast<std::size_t>(i)]));
    }
  };
  expect_tips();
  EXPECT_EQ(view.Entry("MenuCOM1")->text(), QStringLiteral("COM1: <"));
  EXPECT_EQ(view.Entry("MenuCOM2")->text(), QStringLiteral("COM2:"));
  auto* com = view.findChild<QMenu*>(QStringLiteral("MenueCOM"));
  ASSERT_NE(com, nullptr);
  EXPECT_TRUE(com->toolTipsVisible());

  // An adapter plugged in: the submenu says so when it opens next.
  says[1] = "/dev/ttyS1 – 16550A";
  emit com->aboutToShow();
  expect_tips();
}

TEST_F(StartViewTest, NothingThrownLeavesAMenuCommandAndBoxesShowTheirTextAsItStands) {
  Show("");
  StartView& view = *shown;

  struct Box {
    QString text;
    Qt::TextFormat format;
  };
  std::vector<Box> boxes;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back({box->text(), box->textFormat()});
      box->accept();
    }
  });
  closer.start(1);

  const struct {
    std::function<void()> fault;
    const char* message;
  } cases[] = {
      {[] { throw 42; }, "Unerwarteter Fehler"},
      {[] { throw std::runtime_error("<b>fett</b>"); }, "Unerwarteter Fehler: <b>fett</b>"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    ui.RegisterFactory(typeid(StubWindow), [&c](Window&, QtUi&, QWidget*) -> QDialog* {
      c.fault();
      return nullptr;
    });
    view.Entry("MenuVerb")->trigger();
    ASSERT_EQ(boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(boxes[0].format, Qt::PlainText) << c.message;
  }
}

}  // namespace
}  // namespace kv
