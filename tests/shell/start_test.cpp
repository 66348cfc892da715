#include "shell/start.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/link_texts.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::FakeClock;
using test::RecordingUi;
using test::TempDir;

// A window that only records that it was shown; the connection test stand-in sets the outcome.
class StubWindow : public Window {
 public:
  explicit StubWindow(std::string name) : name_(std::move(name)) {}
  std::string_view Name() const override { return name_; }

 private:
  std::string name_;
};

class StartTest : public ::testing::Test {
 protected:
  StartTest()
      : ui(clock),
        test_window("Verbindungstest"),
        daten("Datenaustausch"),
        power("PowerMonitor"),
        pro("updatepro"),
        pro3("UpdateproKv3"),
        tab("updatetab") {
    windows.Verbindungstest = &test_window;
    windows.Datenaustausch = &daten;
    windows.PowerMonitor = &power;
    windows.updatepro = &pro;
    windows.UpdateproKv3 = &pro3;
    windows.updatetab = &tab;
    ui.on_show["Verbindungstest"] = [this](Window&) {
      settings.Connected = device_ident.has_value();
      settings.DeviceIdent = device_ident.value_or("");
    };
  }

  Start MakeStart(const std::string* config) {
    if (config != nullptr) {
      dir.Write("KV.CFG", *config);
    }
    return Start(settings, ui, windows, dir.File("KV.CFG"));
  }

  FakeClock clock;
  RecordingUi ui;
  Settings settings;
  TempDir dir;
  StubWindow test_window, daten, power, pro, pro3, tab;
  StartWindows windows;
  std::optional<std::string> device_ident;  // what the connection test finds; none: no device
};

std::vector<std::string> ComCaptions(const Start& s) {
  return {s.MenuCOM1.caption, s.MenuCOM2.caption, s.MenuCOM3.caption, s.MenuCOM4.caption};
}

TEST_F(StartTest, MenuCaptionsAsTheMenuTreeGivesThem) {
  Start start = MakeStart(nullptr);
  start.Load();
  EXPECT_EQ(start.Caption, "Wartung Kelvane");
  const std::pair<const MenuItem*, const char*> entries[] = {
      {&start.MenuDatei, "&Datei"},
      {&start.MenuDateiEnde, "&Ende"},
      {&start.MenuUpdate, "Update"},
      {&start.MenuUpTab, "Update Tabellen"},
      {&start.MenUpPro, "Update Programm Kelvane II + III"},
      {&start.MenuVerb, "Verbindungstest"},
      {&start.MenuDaten, "Datenaustausch"},
      {&start.MenueCOM, "COM:"},
      {&start.MenuCOM1, "COM1: <"},
      {&start.MenuCOM2, "COM2:"},
      {&start.MenuCOM3, "COM3:"},
      {&start.MenuCOM4, "COM4:"},
      {&start.MenueTools, "Tools"},
      {&start.MenueToolsFirmwareKV3, "Firmware KV3 verpacken"},
      {&start.MenuPowerMonitor, "Stromversorgungsmonitor KV III"},
      {&start.MenuModem, "Modem"},
      {&start.MenuInfo, "&?"},
  };
  for (const auto& [item, caption] : entries) {
    EXPECT_EQ(item->caption, caption);
  }
  EXPECT_FALSE(start.MenueTools.visible);
  EXPECT_FALSE(start.MenuModem.visible);
}

TEST_F(StartTest, ComMarkingFollowsKvCfgAndTheChoice) {
  struct Case {
    const char* config;
    std::vector<std::string> captions;
    std::string port;
  };
  const Case cases[] = {
      {"\\C\\3\r\n", {"COM1:", "COM2:", "COM3: <", "COM4:"}, "3"},
      // Not a menu port: no caption changes, but COM7 is the port used.
      {"\\C\\7\r\n", {"COM1: <", "COM2:", "COM3:", "COM4:"}, "7"},
      {"\\C\\4\r\n", {"COM1:", "COM2:", "COM3:", "COM4: <"}, "4"},
  };
  for (const Case& c : cases) {
    const std::string config = c.config;
    Start start = MakeStart(&config);
    start.Load();
    EXPECT_EQ(ComCaptions(start), c.captions) << c.config;
    EXPECT_EQ(settings.ComPort, c.port) << c.config;
  }
  settings.Connected = true;
  settings.BaudRate = "4800";
  Start start = MakeStart(nullptr);
  start.ChooseCom(2);
  EXPECT_EQ(ComCaptions(start), (std::vector<std::string>{"COM1:", "COM2: <", "COM3:", "COM4:"}));
  EXPECT_EQ(settings.ComPort, "2");
  EXPECT_TRUE(settings.Connected);  // nothing else is touched
  EXPECT_EQ(settings.BaudRate, "4800");
}

TEST_F(StartTest, ToolsAndModemSwitchedOnOnlyByKvCfg) {
  const std::string both = "EDT\r\n\\M\\\r\n";
  Start start = MakeStart(&both);
  start.Load();
  EXPECT_TRUE(start.MenueTools.visible);
  EXPECT_TRUE(start.MenuModem.visible);
  const std::string modem_only = "\\M\\\r\n";
  Start other = MakeStart(&modem_only);
  other.Load();
  EXPECT_FALSE(other.MenueTools.visible);
  EXPECT_TRUE(other.MenuModem.visible);
}

TEST_F(StartTest, ConnectionReport) {
  Start start = MakeStart(nullptr);
  start.Load();
  device_ident = "KV 3 SW 3.40 27.05.08";
  settings.BaudRate = "4800";
  start.MenuVerbClick();
  // The test may change the line; the report shows what it left.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "Verbindung ist hergestellt!\r\n\r\n"
            "Gerätetyp: KV 3\r\n"
            "Softwarestand: SW 3.40 27.05.08\r\n"
            "Baudrate: 4800\r\n"
            "Parität: ungerade\r\n"
            "Datenbits: 7\r\n"
            "COM-Port: 1");
  device_ident = "?";
  settings.Parity = "E";
  start.MenuVerbClick();
  EXPECT_EQ(ui.messages[1],
            "Verbindung ist hergestellt!\r\n\r\n"
            "Gerätetyp: ?\r\n"
            "Softwarestand: \r\n"
            "Baudrate: 4800\r\n"
            "Parität: gerade\r\n"
            "Datenbits: 7\r\n"
            "COM-Port: 1");
}

TEST_F(StartTest, NoDeviceOpensNothing) {
  Start start = MakeStart(nullptr);
  start.Load();
  device_ident.reset();
  start.MenuVerbClick();
  start.MenuDatenClick();
  start.MenuPowerMonitorClick();
  start.MenUpProClick();
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"Verbindungstest", "Verbindungstest",
                                                "Verbindungstest", "Verbindungstest"}));
  const std::string not_connected =
      "Verbindung mit Kelvane konnte nicht hergestellt werden.\r\n"
      "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
      "COM-Port angeschlossen und eingeschaltet ist!";
  EXPECT_EQ(ui.messages, std::vector<std::string>(4, not_connected));
}

TEST_F(StartTest, GatedCommandsOpenTheirWindowAfterASuccessfulTest) {
  Start start = MakeStart(nullptr);
  start.Load();
  device_ident = "KV 2 SW 2.31 02.11.01";
  start.MenuDatenClick();
  start.MenuPowerMonitorClick();
  start.MenuUpTabClick();  // no connection test here
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"Verbindungstest", "Datenaustausch",
                                                "Verbindungstest", "PowerMonitor", "updatetab"}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartTest, ProgramUpdateChoosesTheWindowByDeviceType) {
  struct Case {
    const char* ident;
    const char* window;
  };
  const Case cases[] = {
      {"KV 3 SW 3.40 27.05.08", "UpdateproKv3"},
      {"KV 2 SW 2.31 02.11.01", "updatepro"},
      {"KV 1 SW 1.07 14.03.97", "updatepro"},
      {"?", "updatepro"},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    ui.confirms.clear();
    Start start = MakeStart(nullptr);
    start.Load();
    device_ident = c.ident;
    start.MenUpProClick();
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"Verbindungstest", c.window})) << c.ident;
    ASSERT_EQ(ui.confirms.size(), 1u);
    EXPECT_EQ(ui.confirms[0],
              "Wichtiger Hinweis:\r\n\r\n"
              "Führen Sie den Programmiervorgang nur aus, wenn die Stromversorgung\r\n"
              "der Kelvane II sichergestellt ist (Akku ausreichend geladen\r\n"
              "oder Ladegerät angeschlossen) und achten Sie auf eine sichere\r\n"
              "Verbindung zum PC (Stecker verschraubt)!\r\n\r\n"
              "Eine Unterbrechung während der Programmierung kann dazu führen, dass\r\n"
              "das Programm nicht lauffähig ist und das Gerät in die Werkstatt muss!\r\n");
  }
}

TEST_F(StartTest, CancelInTheProgrammingWarningRunsNoTest) {
  Start start = MakeStart(nullptr);
  start.Load();
  device_ident = "KV 3 SW 3.40 27.05.08";
  ui.answers.push_back(false);
  start.MenUpProClick();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartTest, InformationBox) {
  Start start = MakeStart(nullptr);
  start.MenuInfoClick();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(
      ui.messages[0],
      "Information zu diesem Programm:\r\n\nVersionsnummer: 4.00\r\nVersionsdatum:  30.10.2006");
}

TEST_F(StartTest, EndDoesNotSaveButTheCloseBoxDoes) {
  const std::string config = "\\C\\2\r\n\\B\\9600\r\n\\P\\O\r\n";
  {
    Start start = MakeStart(&config);
    start.Load();
    start.ChooseCom(4);
    start.MenuDateiEndeClick();
    EXPECT_TRUE(start.QuitRequested());
  }
  EXPECT_EQ(dir.Read("KV.CFG"), config);
  {
    Start start = MakeStart(nullptr);
    start.Load();
    EXPECT_EQ(settings.ComPort, "2");  // the next start uses the port stored before
    start.ChooseCom(4);
    start.CloseBox();
    EXPECT_TRUE(start.QuitRequested());
  }
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\4\r\n\\B\\9600\r\n\\P\\O\r\n");
}

TEST_F(StartTest, WhileAWindowIsOpenNoOtherCommandTheComChoiceOrTheEndTakesEffect) {
  windows.updatetab = &tab;
  const std::string config = "\\C\\2\r\n";
  const struct {
    const char* name;
    std::function<void(Start&)> attempt;
  } attempts[] = {
      {"Verbindungstest", [](Start& s) { s.MenuVerbClick(); }},
      {"Datenaustausch", [](Start& s) { s.MenuDatenClick(); }},
      {"Stromversorgungsmonitor", [](Start& s) { s.MenuPowerMonitorClick(); }},
      {"Update Programm", [](Start& s) { s.MenUpProClick(); }},
      {"Update Tabellen", [](Start& s) { s.MenuUpTabClick(); }},
      {"Info", [](Start& s) { s.MenuInfoClick(); }},
      {"COM1", [](Start& s) { s.ChooseCom(1); }},
      {"Ende", [](Start& s) { s.MenuDateiEndeClick(); }},
      {"close box", [](Start& s) { s.CloseBox(); }},
  };
  for (const auto& a : attempts) {
    ui.shown.clear();
    ui.messages.clear();
    ui.confirms.clear();
    dir.Write("KV.CFG", config);
    Start start = MakeStart(nullptr);
    start.Load();
    bool busy_inside = false;
    bool attempted = false;
    ui.on_show["Verbindungstest"] = [&](Window&) {
      if (!attempted) {  // once, should the attempt open the window again
        attempted = true;
        busy_inside = start.Busy();
        a.attempt(start);
      }
    };
    start.MenuVerbClick();  // no device: the window opens, then the not-connected box

    EXPECT_TRUE(busy_inside) << a.name;
    EXPECT_EQ(ui.shown, std::vector<std::string>{"Verbindungstest"}) << a.name;
    EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(link_texts::kNotConnected)})
        << a.name;
    EXPECT_TRUE(ui.confirms.empty()) << a.name;
    EXPECT_EQ(settings.ComPort, "2") << a.name;
    EXPECT_FALSE(start.QuitRequested()) << a.name;
    EXPECT_EQ(dir.Read("KV.CFG"), config) << a.name;
    EXPECT_FALSE(start.Busy()) << a.name;

    // Once the command has ended, the attempt works again.
    ui.on_show.erase("Verbindungstest");
    a.attempt(start);
    const bool took_effect = ui.shown.size() > 1 || ui.messages.size() > 1 ||
                             !ui.confirms.empty() || settings.ComPort != "2" ||
                             start.QuitRequested();
    EXPECT_TRUE(took_effect) << a.name;
  }
}

TEST_F(StartTest, CommandsWithoutTheirWindowStaySwitchedOff) {
  StartWindows none;
  Start start(settings, ui, none, dir.File("KV.CFG"));
  for (const MenuItem* item :
       {&start.MenuVerb, &start.MenuDaten, &start.MenuPowerMonitor, &start.MenUpPro,
        &start.MenuUpTab, &start.MenueToolsFirmwareKV3, &start.MenuModem}) {
    EXPECT_FALSE(item->enabled) << item->caption;
  }
  EXPECT_TRUE(start.MenuInfo.enabled);
  EXPECT_TRUE(start.MenuDateiEnde.enabled);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(StartTest, ComEntriesTellTheirDeviceAndKeepTheirCaptions) {
  std::vector<std::string> system_says = {"/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K",
                                          "/dev/ttyS1 – nicht vorhanden", "/dev/ttyS2",
                                          "/dev/ttyS3 – nicht vorhanden"};
  int asked = 0;
  const std::string config = "\\C\\2\r\n";
  Start start = MakeStart(&config);
  start.ComPortTips = [&] {
    ++asked;
    return system_says;
  };
  start.Load();
  EXPECT_EQ(asked, 1);
  const auto tips = [&] {
    return std::vector<std::string>{start.MenuCOM1.tip, start.MenuCOM2.tip, start.MenuCOM3.tip,
                                    start.MenuCOM4.tip};
  };
  EXPECT_EQ(tips(), system_says);
  EXPECT_EQ(ComCaptions(start), (std::vector<std::string>{"COM1:", "COM2: <", "COM3:", "COM4:"}));

  // The adapter was pulled meanwhile: opening the submenu asks again.
  system_says[0] = "/dev/ttyUSB0 – nicht vorhanden";
  start.MenueCOMClick();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(tips(), system_says);
  start.ChooseCom(1);
  EXPECT_EQ(tips(), system_says);  // the choice changes captions only
  EXPECT_EQ(ComCaptions(start), (std::vector<std::string>{"COM1: <", "COM2:", "COM3:", "COM4:"}));
}

TEST_F(StartTest, WithoutThePortListTheEntriesHaveNoTips) {
  Start start = MakeStart(nullptr);
  start.Load();
  start.MenueCOMClick();
  EXPECT_EQ(start.MenuCOM1.tip, "");
  EXPECT_EQ(start.MenuCOM4.tip, "");
}

}  // namespace
}  // namespace kv
