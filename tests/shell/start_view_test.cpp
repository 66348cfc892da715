#include "shell/start_view.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

class StubWindow : public Window {
 public:
  std::string_view Name() const override { return "Verbindungstest"; }
};

TEST(StartView, ShowsTheMenuTreeAndMarksTheChosenPort) {
  test::QtApp();
  test::TempDir dir;
  dir.Write("KV.CFG", "\\C\\3\r\nEDT\r\n");
  Settings settings;
  QtUi ui;
  StubWindow verbindungstest;
  StartWindows windows;
  windows.Verbindungstest = &verbindungstest;
  Start start(settings, ui, windows, dir.File("KV.CFG"));
  start.Load();
  StartView view(start, ui);
  view.show();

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

}  // namespace
}  // namespace kv
