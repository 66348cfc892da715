#include "shell/start.h"

#include "base/bytes.h"
#include "base/version.h"
#include "link/device_model.h"

namespace kv {

Start::Start(Settings& settings, Ui& ui, StartWindows windows, std::string config_path)
    : settings_(settings), ui_(ui), windows_(windows), config_path_(std::move(config_path)) {
  RefreshEnabled();
}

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
    SetCom(port[0] - '0');
  }
  ShowComPortTips();
}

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
    entries[i]->caption = "COM" + std::to_string(i + 1) + ":" + (i + 1 == n ? " <" : "");
  }
}

std::string Start::NotConnectedText() {
  return "Verbindung mit Kelvane konnte nicht hergestellt werden.\r\n"
         "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
         "COM-Port angeschlossen und eingeschaltet ist!";
}

std::string Start::ProgrammingWarningText() {
  return "Wichtiger Hinweis:\r\n"
         "\r\n"
         "Führen Sie den Programmiervorgang nur aus, wenn die Stromversorgung\r\n"
         "der Kelvane II sichergestellt ist (Akku ausreichend geladen\r\n"
         "oder Ladegerät angeschlossen) und achten Sie auf eine sichere\r\n"
         "Verbindung zum PC (Stecker verschraubt)!\r\n"
         "\r\n"
         "Eine Unterbrechung während der Programmierung kann dazu führen, dass\r\n"
         "das Programm nicht lauffähig ist und das Gerät in die Werkstatt muss!\r\n";
}

std::string Start::InformationText() {
  return std::string("Information zu diesem Programm:\r\n\n") +
         "Versionsnummer: " + kProgramVersion + "\r\n" + "Versionsdatum:  30.10.2006";
}

std::string Start::ConnectionReportText() const {
  const std::string& ident = settings_.DeviceIdent;
  const std::string type(DeviceTypeOf(ident));
  const std::string level = ident.size() > 5 ? ident.substr(5, 16) : std::string();
  std::string text = "Verbindung ist hergestellt!\r\n\r\n";
  text += "Gerätetyp: " + Cp1252ToUtf8(type) + "\r\n";
  text += "Softwarestand: " + Cp1252ToUtf8(level) + "\r\n";
  text += "Baudrate: " + Cp1252ToUtf8(settings_.BaudRate) + "\r\n";
  text += std::string("Parität: ") + (settings_.Parity == "E" ? "gerade" : "ungerade") + "\r\n";
  text += "Datenbits: 7\r\n";
  text += "COM-Port: " + Cp1252ToUtf8(settings_.ComPort);
  return text;
}

bool Start::TestConnection() {
  if (windows_.Verbindungstest == nullptr) {
    return false;
  }
  ui_.ShowModal(*windows_.Verbindungstest);
  return settings_.Connected;
}

void Start::MenuVerbClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (TestConnection()) {
    ui_.Message(ConnectionReportText());
  } else {
    ui_.Message(NotConnectedText());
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
  if (TestConnection()) {
    ui_.ShowModal(*windows_.Datenaustausch);
  } else {
    ui_.Message(NotConnectedText());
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
    ui_.Message(NotConnectedText());
  }
}

void Start::MenUpProClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
  if (!ui_.Confirm(ProgrammingWarningText())) {
    return;
  }
  if (!TestConnection()) {
    ui_.Message(NotConnectedText());
    return;
  }
  Window* target = ModelOf(settings_.DeviceIdent) == DeviceModel::kKv3 ? windows_.UpdateproKv3
                                                                       : windows_.updatepro;
  if (target != nullptr) {
    ui_.ShowModal(*target);
  }
}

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
  ui_.Message(InformationText());
}

void Start::MenuDateiEndeClick() {
  const Command command(*this);
  if (!command) {
    return;
  }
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
