#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "shell/kv_config.h"

namespace kv {

// The windows the main window opens. A command whose window is not there stays switched off.
struct StartWindows {
  Window* Verbindungstest = nullptr;
  Window* Datenaustausch = nullptr;
  Window* PowerMonitor = nullptr;
  Window* updatetab = nullptr;
  Window* updatepro = nullptr;
  Window* UpdateproKv3 = nullptr;
  Window* FirmwareKV3Verpacken = nullptr;
  Window* Modem = nullptr;
};

// The main window: its menu, the COM choice, the gated device commands, and KV.CFG at load and
// at close.
class Start {
 public:
  Start(Settings& settings, Ui& ui, StartWindows windows,
        std::string config_path = kConfigFileName);

  std::string Caption = "Wartung Kelvane";
  MenuItem MenuDatei{"&Datei"};
  MenuItem MenuDateiEnde{"&Ende"};
  MenuItem MenuUpdate{"Update"};
  MenuItem MenuUpTab{"Update Tabellen"};
  MenuItem MenUpPro{"Update Programm Kelvane II + III"};
  MenuItem MenuVerb{"Verbindungstest"};
  MenuItem MenuDaten{"Datenaustausch"};
  MenuItem MenueCOM{"COM:"};
  MenuItem MenuCOM1{"COM1: <"};
  MenuItem MenuCOM2{"COM2:"};
  MenuItem MenuCOM3{"COM3:"};
  MenuItem MenuCOM4{"COM4:"};
  MenuItem MenueTools{"Tools", true, false};
  MenuItem MenueToolsFirmwareKV3{"Firmware KV3 verpacken"};
  MenuItem MenuPowerMonitor{"Stromversorgungsmonitor KV III"};
  MenuItem MenuModem{"Modem", true, false};
  MenuItem MenuInfo{"&?"};

  // One operation per menu command. While one of them runs (its window or box is open) every
  // other command, the COM choice and the close box are ignored: one window at a time owns the
  // line, and the program ends only when its work has ended.
  void Load();
  // The COM submenu opens: the entries' tips say again which device each opens and what the
  // system says of it, so an adapter plugged in meanwhile shows.
  void MenueCOMClick();
  void ChooseCom(int n);
  void MenuVerbClick();
  void MenuDatenClick();
  void MenuPowerMonitorClick();
  void MenUpProClick();
  void MenuUpTabClick();
  void MenueToolsFirmwareKV3Click();
  void MenuModemClick();
  void MenuInfoClick();
  void MenuDateiEndeClick();  // ends the program, KV.CFG is not written
  void CloseBox();            // KV.CFG is written, then the program ends

  // The tips of COM1..COM4 ("/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K…"), asked at load
  // and whenever the COM submenu opens; without it the entries have no tips.
  std::function<std::vector<std::string>()> ComPortTips;

  // True while a menu command runs.
  bool Busy() const { return running_ > 0; }
  bool QuitRequested() const { return quit_requested_; }
  const ServiceSwitches& switches() const { return switches_; }

 private:
  // Marks a menu command as running for its lifetime; false when another command already runs,
  // and the new one must not start.
  class Command {
   public:
    explicit Command(Start& start) : start_(start), first_(start.running_++ == 0) {}
    ~Command() { --start_.running_; }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    explicit operator bool() const { return first_; }

   private:
    Start& start_;
    bool first_;
  };

  void SetCom(int n);
  void ShowComPortTips();
  // Runs the connection test; true when a device answered.
  bool TestConnection();
  void RefreshEnabled();

  Settings& settings_;
  Ui& ui_;
  StartWindows windows_;
  std::string config_path_;
  ServiceSwitches switches_;
  bool quit_requested_ = false;
  int running_ = 0;
};

}  // namespace kv
