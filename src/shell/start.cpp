/*
 * Decides what each command of the main menu does, apart from any widget. A device command takes
 * the Command guard, runs the connection test and opens its window only if settings_.Connected is
 * then set. The settings record is shared with those windows, so the port chosen here and the
 * device identification found by the test pass through it. Load has to run before CloseBox, which
 * writes back whatever settings_ and switches_ hold.
 */
#include "shell/start.h"

#include "base/bytes.h"
#include "link/device_model.h"
#include "link/link_texts.h"
#include "shell/shell_texts.h"

namespace kv {

Start::Start(Settings& settings, Ui& ui, StartWindows windows, std::string config_path)
    : settings_(settings), ui_(ui), windows_(windows), config_path_(std::move(config_path)) {
  RefreshEnabled();
}

// The window pointers are fixed at construction, so one call there is enough. Device commands also
// need the test window, because TestConnection fails without it.
void Start::RefreshEnabled() {
  const bool test = windows_.Verbindungstest != nullptr;
  MenuVerb.enabled = test;
  MenuDaten.enabled = test && windows_.Datenaustausch != nullptr;
  MenuPowerMonitor.enabled = test && windows_.PowerMonitor != nullptr;
  MenUpPro.enabled = test && (windows_.updatepro != nullptr || windows_.UpdateproKv3 != nullptr);
  MenuUpTab.enabled = windows_.updatetab != nullptr;
  MenueToolsFirmwareKV3.enabled = windows_.FirmwareKV3Verpacken != nullptr;
  MenuModem.enabled = windows_.Modem != nullptr;
}

void Start::Load() {
  LoadSettings(settings_, switches_, config_path_);
  MenueTools.visible = switches_.tools;
  MenuModem.visible = switches_.modem;
  const std::string& port = settings_.ComPort;
  if (port == "1" || port == "2" || port == "3" || port == "4") {
    // The digit becomes its number, "3" giving 3, and SetCom moves the mark in the menu to that
    // entry. Any other stored port stays in settings_ and leaves the captions as they were.
    SetCom(port[0] - '0');
  }
  ShowComPortTips();
}

// Takes no Command, since it changes nothing but tips and may run beside an open window.
void Start::MenueCOMClick() {
  ShowComPortTips();
}

void Start::ShowComPortTips() {
  if (!ComPortTips) {
    return;
  }
  const std::vector<std::string> tips = ComPortTips();
  MenuItem* entries[] = {&MenuCOM1, &MenuCOM2, &MenuCOM3, &MenuCOM4};
  for (std::size_t i = 0; i < 4; ++i) {
    // A list shorter than four clears the remaining tips, so no text from an earlier call stays
    // behind.
    entries[i]->tip = i < tips.size() ? tips[i] : "";
  }
}

void Start::ChooseCom(int n) {
  // A test or transfer running on the port keeps it.
  const Command command(*this);
  if (command) {
    SetCom(n);
  }
}

void Start::SetCom(int n) {
  if (n < 1 || n > 4) {
    return;
  }
  settings_.ComPort = std::to_string(n);
  MenuItem* entries[] = {&MenuCOM1, &MenuCOM2, &MenuCOM3, &MenuCOM4};
  for (int i = 0; i < 4; ++i) {
    // All four captions are written anew, which also removes the old mark: n = 2 gives "COM1:" and
    // "COM2: <".
    entries[i]->caption = shell_texts::ComMenuEntry(i + 1, i + 1 == n);
  }
}

bool Start::TestConnection() {
  if (windows_.Verbindungstest == nullptr) {
    return false;
  }
  ui_.ShowModal(*windows_.Verbindungstest);
  return settings_.Connected;
}

void Start::MenuVerbClick() {
  // The guard needs a name to live until the handler returns, modal windows included. A second
  // command started meanwhile finds running_ at 1, raises it to 2, gets false and puts it back to
  // 1 on leaving.
  const Command command(*this);
  if (!command) {
    return;
  }
  if (TestConnection()) {
    ui_.Message(shell_texts::ConnectionReport(settings_));
  } else {
    ui_.Message(std::string(link_texts::kNotConnected));
  }
}

void Start::MenuDatenClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (windows_.Datenaustausch == nullptr) {
    return;
  }
  // Tested anew on each click; a Connected left from an earlier command is not relied on.
  if (TestConnection()) {
    ui_.ShowModal(*windows_.Datenaustausch);
  } else {
    ui_.Message(std::string(link_texts::kNotConnected));
  }
}

void Start::MenuPowerMonitorClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (windows_.PowerMonitor == nullptr) {
    return;
  }
  if (TestConnection()) {
    ui_.ShowModal(*windows_.PowerMonitor);
  } else {
    ui_.Message(std::string(link_texts::kNotConnected));
  }
}

void Start::MenUpProClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  // Asked before the test, so a refusal ends the command before any window opens.
  if (!ui_.Confirm(std::string(shell_texts::kProgrammingWarning))) {
    return;
  }
  if (!TestConnection()) {
    ui_.Message(std::string(link_texts::kNotConnected));
    return;
  }
  // Chosen only after the test, because DeviceIdent has to be that of the device now connected.
  Window* target = ModelOf(settings_.DeviceIdent) == DeviceModel::kKv3 ? windows_.UpdateproKv3
                                                                       : windows_.updatepro;
  // The menu entry is enabled when just one of the two update windows exists, so the chosen one
  // can be null.
  if (target != nullptr) {
    ui_.ShowModal(*target);
  }
}

// Runs no connection test, which is why RefreshEnabled does not ask for the test window here.
void Start::MenuUpTabClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (windows_.updatetab != nullptr) {
    ui_.ShowModal(*windows_.updatetab);
  }
}

void Start::MenueToolsFirmwareKV3Click() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (windows_.FirmwareKV3Verpacken != nullptr) {
    ui_.ShowModal(*windows_.FirmwareKV3Verpacken);
  }
}

void Start::MenuModemClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (windows_.Modem != nullptr) {
    ui_.ShowModal(*windows_.Modem);
  }
}

void Start::MenuInfoClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  ui_.Message(shell_texts::Information());
}

void Start::MenuDateiEndeClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  // Only a flag: StartView::Run reads it once the handler has returned and then ends the event
  // loop.
  quit_requested_ = true;
}

void Start::CloseBox() {
  const Command command(*this);
  if (!command) {
    return;
  }
  SaveSettings(settings_, switches_, config_path_);
  quit_requested_ = true;
}

}  // namespace kv
