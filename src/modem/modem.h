#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "base/wait.h"
#include "link/comm_control.h"
#include "link/dialogue.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"

namespace kv {

// The modem test window: sends an office code with date and time, or a measured value, to a
// modem as one text message, and pulses DTR to see what the modem then sends. The port is opened
// when the window loads and stays open until the window is left.
class Modem final : public Window {
 public:
  // Due is the window's own port control; `sleeper` sleeps through the DTR pulse without
  // serving the event loop.
  Modem(CommControl& Due, Settings& settings, Clock& clock, Ui& ui,
        Sleeper sleeper = ThreadSleeper());

  std::string_view Name() const override { return "Modem"; }
  // Opens the port; a port that cannot be opened leaves the window without its send buttons.
  void Load() override;
  // Tells about a port that could not be opened, once the window is on screen.
  void Activate() override;
  // Closes the port and the window as Command1 does; while the DTR pulse waits for the modem's
  // text it ends that wait first.
  void CloseBox() override;

  std::string Caption = "Modem-RLX";
  Label Label1{"AKZ"};
  TextBox TAKZ;
  Label Label2{"Datum"};
  TextBox TDAT;
  Label Label3{"Uhrzeit"};
  TextBox TUHR;
  Button Command2{"AKZ/Datum/Uhrzeit -> Modem"};
  Label Label4{"MST-Nr."};
  TextBox TMST;
  Label Label5{"Parameter"};
  TextBox TPAR;
  Label Label6{"Bewertungszeichen"};
  TextBox TBEW;
  Label Label7{"Messwert"};
  TextBox TMEW;
  Button Command3{"Messwert -> Modem"};
  Button Command1{"Verlassen"};
  Button Command4{"Sendebefehl"};
  Button Command5{"Script senden"};
  TextBox datanz;

  // One operation per user action.
  void Command2Click() { SendClock(); }
  void Command3Click() { SendValue(); }
  void Command4Click() { DtrPulse(); }
  void Command5Click() {}
  void Command1Click();
  void TMSTChange() { ValueFieldChanged(); }
  void TPARChange() { ValueFieldChanged(); }
  void TBEWChange() { ValueFieldChanged(); }
  void TMEWChange() { ValueFieldChanged(); }

  // The procedures behind the buttons. SendClock and SendValue are true when the modem answered
  // "A"; DtrPulse is true when the modem sent something after the pulse.
  bool SendClock();
  bool SendValue();
  bool DtrPulse();

  // "*" AKZ blank date blank time CR, from the boxes as they are.
  Bytes BuildClockMessage() const;
  // "#" MST ": " parameter blank rating blank value blank CR, from the boxes as they are.
  Bytes BuildValueMessage() const;

  bool PortOpen() const { return port_.IsOpen(); }
  // The last DTR pulse did not happen: the port refused the DTR line.
  bool DtrRefused() const { return dtr_refused_; }

 private:
  void ValueFieldChanged() { Command3.is_default = true; }
  void Focus(TextBox& box);
  void OfferSending(bool on);
  // Sends one message through the modem dialogue; true when the answer is "A".
  bool Send(const Bytes& message);

  Settings& settings_;
  Clock& clock_;
  Ui& ui_;
  Sleeper sleeper_;
  SerialPort port_;
  TrafficLog log_;
  Dialogue dialogue_;
  bool port_unavailable_ = false;
  bool stop_requested_ = false;  // the close box during the DTR pulse's receive wait
  bool receiving_ = false;
  bool dtr_refused_ = false;
};

}  // namespace kv
