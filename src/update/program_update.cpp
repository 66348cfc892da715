#include "update/program_update.h"

#include "base/errors.h"
#include "base/timeouts.h"
#include "base/transfer_progress.h"

namespace kv {
namespace {

const char* const kTransferFailed = "Abbruch: Fehler bei der Übertragung des Programms!";
const char* const kSucceeded = "Programmupdate erfolgreich abgeschlossen!";

std::string Refused(int number) {
  return "Abbruch der Programmierung(" + std::to_string(number) +
         "): KV antwortet nicht oder falsch!";
}

std::string DeviceType(const Settings& settings) {
  return settings.DeviceIdent.substr(0, 4);
}

}  // namespace

std::string ConnectionTextC() {
  return "Verbindung mit Kelvane II konnte nicht hergestellt werden.\r\n"
         "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
         "COM-Port angeschlossen und eingeschaltet ist!\r\n"
         "\r\n";
}

std::string ProgrammingModeTextH() {
  return "Zum Programmupdate der Kelvane II mit SW-Stand vor 3.0\r\n"
         "muss zuvor am Gerät der Programmiermodus eingestellt werden!\r\n"
         "Hierzu ist es bei gedrückten Pfeiltasten einzuschalten.";
}

std::string Kv1TextK() {
  return "Abbruch: KV 1 kann so nicht programmiert werden!\r\n"
         "Bitte wenden Sie sich an den Hersteller.";
}

std::string DeviceChangeTextD() {
  return "Abbruch: Gerätewechsel während der Programmierung nicht zulässig !\r\n"
         "Bitte wenden Sie sich an den Hersteller.";
}

ProgramUpdateWindow::ProgramUpdateWindow(ProgramKind kind, CommControl& Duep, Settings& settings,
                                         Clock& clock, Ui& ui, Window& Verbindungstest,
                                         Window& Dateiwahl)
    : kind_(kind),
      settings_(settings),
      clock_(clock),
      ui_(ui),
      verbindungstest_(Verbindungstest),
      dateiwahl_(Dateiwahl),
      link_(Duep, settings, clock, ui) {
  Pages.visible = false;
}

void ProgramUpdateWindow::Load() {
  ChPro.checked = false;
  ChPro.enabled = true;
  ProStart.enabled = false;
  proEnd.enabled = true;
  Go.text.clear();
  Pages.visible = false;
  image_.clear();
}

void ProgramUpdateWindow::Untick() {
  ChPro.checked = false;
  ChProClick();
}

void ProgramUpdateWindow::ChProClick() {
  if (!ChPro.checked) {
    ProStart.enabled = false;
    Go.text.clear();
    return;
  }
  // The last chosen path is proposed again: the chooser field is not emptied here.
  settings_.ChooserFilter = ProgramFilter(kind_);
  ui_.ShowModal(dateiwahl_);
  const std::string path = settings_.ChooserPath;
  if (path.empty()) {
    Untick();
    return;
  }
  Go.text = "Programmdatei wird geladen ...";
  ui_.Pump();
  image_.clear();
  ProgramLoad load = LoadProgramImage(path, kind_);
  if (load.failure != ProgramLoadFailure::kNone) {
    // The box is unticked before the message shows.
    Untick();
    ui_.Message(load.message);
    return;
  }
  image_ = std::move(load.image);
  Go.text += " O.K.!";
  ProStart.enabled = true;
}

void ProgramUpdateWindow::proEndClick() {
  Close();
}

void ProgramUpdateWindow::ProStartClick() {
  if (image_.empty()) {
    return;
  }
  const Operation running(*this);
  proEnd.enabled = false;
  ProStart.enabled = false;
  ChPro.enabled = false;
  Go.text = ">";
  Pages.visible = false;
  if (on_progress) {
    on_progress();
  }
  last_end_ = RunProgramUpdate();
  if (Pages.visible) {
    // The pages sent stay; the time stops with the run, and a run that ended has nothing to go.
    ShowTransferProgress(Pages, Pages.value, Pages.maximum, "Seiten", pages_elapsed_, false);
  }
  // Release: every end gives the three controls back; the image stays for another run.
  proEnd.enabled = true;
  ProStart.enabled = true;
  ChPro.enabled = true;
  if (on_progress) {
    on_progress();
  }
}

void ProgramUpdateWindow::Mark() {
  Go.text += ">";
  if (on_progress) {
    on_progress();
  }
}

bool ProgramUpdateWindow::SwitchOver() {
  if (link_.RequestUpdateMode([this](SwitchStage) { Mark(); })) {
    return true;
  }
  ui_.Message(Refused(11));
  ui_.Message(ProgrammingModeTextH());
  CloseQuietly();
  return false;
}

void ProgramUpdateWindow::CloseQuietly() {
  try {
    link_.ClosePort();
  } catch (const PortError&) {
    // A port that fails even to close is given up.
  }
}

ProgramUpdateEnd ProgramUpdateWindow::Abort(const std::string& message, ProgramUpdateEnd end) {
  // A device that answered wrongly stays on the open line until the user has read the box.
  ui_.Message(message);
  CloseQuietly();
  return end;
}

ProgramUpdateEnd ProgramUpdateWindow::PortAbort(const std::string& message) {
  // The port failed: it is given up before the box shows.
  CloseQuietly();
  ui_.Message(message);
  return ProgramUpdateEnd::kPortFailure;
}

bool ProgramUpdateWindow::SendPages(double reply_wait, bool (*marked)(std::size_t page),
                                    bool pump_each, const std::string& refused_text) {
  const std::size_t pages = RecordCount(kind_);
  const std::string unit = "Seiten";
  pages_start_ = clock_.Now();
  Pages.visible = true;
  for (std::size_t p = 0; p < pages; ++p) {
    if (marked(p)) {
      Go.text += ">";
    }
    pages_elapsed_ = clock_.Now() - pages_start_;
    ShowTransferProgress(Pages, static_cast<int>(p), static_cast<int>(pages), unit, pages_elapsed_);
    if (on_progress && (marked(p) || p == 0)) {
      on_progress();
    }
    if (pump_each) {
      ui_.Pump();
    }
    const std::uint16_t address = static_cast<std::uint16_t>(p * kPageSize);
    if (link_.SendBlock('P', address, PageOf(image_, p), reply_wait) != "A") {
      Abort(refused_text, ProgramUpdateEnd::kRefused);
      return false;
    }
  }
  pages_elapsed_ = clock_.Now() - pages_start_;
  ShowTransferProgress(Pages, static_cast<int>(pages), static_cast<int>(pages), unit,
                       pages_elapsed_);
  return true;
}

ProgramUpdateEnd ProgramUpdateWindow::Finish() {
  if (link_.SendBlock('V', 0, {}, timeouts::kBlockReply) != "A") {
    return Abort(Refused(16), ProgramUpdateEnd::kRefused);
  }
  link_.SendBlock('L', 0, {}, timeouts::kLoadReply);
  link_.SendBlock('X', 0, {}, timeouts::kBlockReply);
  CloseQuietly();
  ui_.Message(kSucceeded);
  Go.text.clear();
  return ProgramUpdateEnd::kSucceeded;
}

updatepro::updatepro(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                     Window& Verbindungstest, Window& Dateiwahl)
    : ProgramUpdateWindow(ProgramKind::kKv2, Duep, settings, clock, ui, Verbindungstest,
                          Dateiwahl) {
  Caption = "Update Programm KV II";
}

ProgramUpdateEnd updatepro::RunProgramUpdate() {
  // Until the switch-over, a port failure is a missing connection; after it, a failed transfer.
  std::string port_failure = ConnectionTextC();
  try {
    bool listening = link_.ProbeUpdateMode();
    if (listening) {
      // This window closes the port after a yes and opens it again at once.
      link_.ClosePort();
    } else {
      ui_.ShowModal(verbindungstest_);
      if (!settings_.Connected) {
        ui_.Message(ConnectionTextC() + ProgrammingModeTextH());
        return ProgramUpdateEnd::kNotConnected;
      }
      if (DeviceType(settings_) == "KV 1") {
        ui_.Message(Kv1TextK());
        return ProgramUpdateEnd::kKv1Device;
      }
      if (DeviceType(settings_) != "KV 2") {
        ui_.Message(ProgrammingModeTextH());
        return ProgramUpdateEnd::kWrongDevice;
      }
      port_failure = kTransferFailed;
      if (!SwitchOver()) {
        return ProgramUpdateEnd::kNoAcknowledge;
      }
    }
    link_.EnsureOpen();
  } catch (const PortError&) {
    return PortAbort(port_failure);
  }
  Mark();
  const Bytes first = link_.SendBlock('V', 0, {}, timeouts::kBlockReply);
  if (first != "N" && first != "A") {
    return Abort(Refused(12), ProgramUpdateEnd::kRefused);
  }
  if (link_.SendBlock('a', 0, {}, timeouts::kBlockReply) == "A") {
    return Abort(Kv1TextK(), ProgramUpdateEnd::kKv1Device);
  }
  Mark();
  if (link_.SendBlock('0', 0, {}, timeouts::kEraseReply) != "A") {
    return Abort(Refused(13), ProgramUpdateEnd::kRefused);
  }
  Mark();
  if (link_.SendBlock('1', 0, {}, timeouts::kEraseReply) != "A") {
    return Abort(Refused(14), ProgramUpdateEnd::kRefused);
  }
  const auto every_fourth = [](std::size_t p) { return p % 4 == 1; };
  if (!SendPages(
          timeouts::kKv2PageReply, every_fourth, false,
          Refused(15) + "\r\n\r\nWarnung: Kelvane nicht lauffähig! Bitte Werkstatt aufsuchen!")) {
    return ProgramUpdateEnd::kRefused;
  }
  return Finish();
}

UpdateproKv3::UpdateproKv3(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                           Window& Verbindungstest, Window& Dateiwahl)
    : ProgramUpdateWindow(ProgramKind::kKv3, Duep, settings, clock, ui, Verbindungstest,
                          Dateiwahl) {
  Caption = "Update Programm KV III";
}

ProgramUpdateEnd UpdateproKv3::RunProgramUpdate() {
  ui_.ShowModal(verbindungstest_);
  if (!settings_.Connected) {
    ui_.Message(ConnectionTextC() + ProgrammingModeTextH());
    return ProgramUpdateEnd::kNotConnected;
  }
  if (DeviceType(settings_) != "KV 3") {
    ui_.Message(DeviceChangeTextD());
    return ProgramUpdateEnd::kWrongDevice;
  }
  try {
    if (!SwitchOver()) {
      return ProgramUpdateEnd::kNoAcknowledge;
    }
    link_.EnsureOpen();
  } catch (const PortError&) {
    return PortAbort(kTransferFailed);
  }
  if (link_.SendBlock('c', 0, {}, timeouts::kBlockReply) != "A") {
    return Abort(Refused(91), ProgramUpdateEnd::kRefused);
  }
  const auto every_eighth = [](std::size_t p) { return p % 8 == 0; };
  if (!SendPages(timeouts::kKv3PageReply, every_eighth, true, Refused(15))) {
    return ProgramUpdateEnd::kRefused;
  }
  return Finish();
}

}  // namespace kv
