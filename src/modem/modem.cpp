/*
 * Sends clock and value messages typed into a window to a modem, and pulses DTR to collect what
 * the modem then says. Loading opens the port and records a failure in a flag that each sending
 * path tests before it touches the port. Sending checks the fields, builds the message from them
 * and runs one exchange. Receiving after a pulse is a loop that the close box can stop, so closing
 * is deferred until that loop has ended.
 */
#include "modem/modem.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/number_text.h"
#include "base/timeouts.h"
#include "modem/modem_texts.h"

namespace kv {
namespace {

constexpr double kLargestPoint = 16777215.0;
constexpr double kLargestParameter = 999.0;
constexpr std::string_view kRatingMarks = "sf ?T#";

// Every button is off while an exchange or the pulse runs, so no second one can start; each
// comes back as it was.
class ButtonsOff {
 public:
  explicit ButtonsOff(std::initializer_list<Button*> buttons) {
    for (Button* button : buttons) {
      saved_.push_back({button, button->enabled});
      button->enabled = false;
    }
  }
  ~ButtonsOff() {
    // Restores in the order saved, so a button may be listed only once: a second entry would have
    // recorded it as already off and would win.
    for (const auto& [button, enabled] : saved_) {
      button->enabled = enabled;
    }
  }
  ButtonsOff(const ButtonsOff&) = delete;
  ButtonsOff& operator=(const ButtonsOff&) = delete;

 private:
  std::vector<std::pair<Button*, bool>> saved_;
};

}  // namespace

Modem::Modem(CommControl& Due, Settings& settings, Clock& clock, Ui& ui, Sleeper sleeper)
    : settings_(settings),
      clock_(clock),
      ui_(ui),
      sleeper_(std::move(sleeper)),
      port_(Due, settings, clock, ui),
      log_(datanz, ui, Peer::kModem),
      dialogue_(port_, log_, ui, DialogueOptions{Peer::kModem}) {}

// Fields "001", "123456" and "1234" give "*001 123456 1234" and a CR. Nothing is checked here;
// SendClock does that first.
Bytes Modem::BuildClockMessage() const {
  return Utf8ToCp1252("*" + TAKZ.text + " " + TDAT.text + " " + TUHR.text) + kCR;
}

// Takes the boxes as they stand, so SendValue must have filled in a blank rating and the sign
// before. A blank separates the value from the CR.
Bytes Modem::BuildValueMessage() const {
  return Utf8ToCp1252("#" + TMST.text + ": " + TPAR.text + " " + TBEW.text + " " + TMEW.text +
                      " ") +
         kCR;
}

void Modem::Load() {
  // Each showing starts as the design has it: no field or line of an earlier showing stays.
  for (TextBox* box : {&TAKZ, &TDAT, &TUHR, &TMST, &TPAR, &TBEW, &TMEW}) {
    *box = TextBox{};
  }
  log_.Clear();
  Command3.is_default = false;
  stop_requested_ = false;
  port_unavailable_ = false;
  try {
    port_.OpenPort();
  } catch (const PortError&) {
    // Kept as a flag rather than thrown on, so the window still opens and can say why sending is
    // off.
    port_unavailable_ = true;
    port_.CloseQuietly();
  }
  OfferSending(!port_unavailable_);
  if (port_unavailable_) {
    datanz.text = modem_texts::PortUnavailable(settings_.ComPort);
  }
}

void Modem::Activate() {
  if (port_unavailable_) {
    ui_.Message(modem_texts::PortUnavailable(settings_.ComPort));
  }
}

void Modem::OfferSending(bool on) {
  for (Button* button : {&Command2, &Command3, &Command4, &Command5}) {
    button->enabled = on;
  }
}

void Modem::Command1Click() {
  port_.CloseQuietly();
  Close();
}

void Modem::CloseBox() {
  // During reception the click may only raise the flag. Closing here would take the port away from
  // the loop in DtrPulse, which closes the window itself afterwards.
  if (receiving_) {
    stop_requested_ = true;
    return;
  }
  if (!Busy()) {
    Command1Click();
  }
}

void Modem::Focus(TextBox& box) {
  for (TextBox* each : {&TAKZ, &TDAT, &TUHR, &TMST, &TPAR, &TBEW, &TMEW, &datanz}) {
    each->has_focus = each == &box;
  }
}

bool Modem::Send(const Bytes& message) {
  const ButtonsOff off{&Command1, &Command2, &Command3, &Command4, &Command5};
  const ExchangeResult result = dialogue_.Exchange(message, false);
  // An acknowledged exchange is not enough: the reply data must be exactly "A".
  const bool accepted = result.outcome == ExchangeOutcome::kAcknowledged && result.data == "A";
  if (!accepted) {
    ui_.Message(std::string(modem_texts::kNotAccepted));
  }
  return accepted;
}

bool Modem::SendClock() {
  if (!IsDigitField(TAKZ.text, 3)) {
    ui_.Message(std::string(modem_texts::kAkzWrong));
    return false;
  }
  if (!IsDigitField(TDAT.text, 6)) {
    ui_.Message(std::string(modem_texts::kDateWrong));
    return false;
  }
  if (!IsDigitField(TUHR.text, 4)) {
    ui_.Message(std::string(modem_texts::kTimeWrong));
    return false;
  }
  // Comes after the field checks, so wrong input is reported even without a port.
  if (port_unavailable_) {
    return false;
  }
  const Operation running(*this);
  return Send(BuildClockMessage());
}

bool Modem::SendValue() {
  if (!IsDigitField(TMST.text, 8)) {
    ui_.Message(std::string(modem_texts::kMstWrong));
    Focus(TMST);
    return false;
  }
  if (NumberInText(TMST.text) > kLargestPoint) {
    ui_.Message(std::string(modem_texts::kMstRange));
    Focus(TMST);
  }
  if (!IsDigitField(TPAR.text, 4)) {
    ui_.Message(std::string(modem_texts::kParWrong));
    Focus(TPAR);
    return false;
  }
  if (NumberInText(TPAR.text) > kLargestParameter) {
    ui_.Message(std::string(modem_texts::kParRange));
  }
  if (CharacterCount(TBEW.text) > 1) {
    ui_.Message(std::string(modem_texts::kRatingTooLong));
    Focus(TBEW);
    return false;
  }
  if (TBEW.text.empty()) {
    TBEW.text = " ";
    TBEWChange();
  } else if (TBEW.text.size() != 1 || kRatingMarks.find(TBEW.text[0]) == std::string_view::npos) {
    ui_.Message(std::string(modem_texts::kRatingWrong));
  }

  // The sign is a blank or "-"; a trailing blank typed after the value is dropped.
  std::string value = TMEW.text;
  // "12.5" becomes " 12.5" and passes the length check below; "12.5 " ends up the same. An empty
  // field gets a blank here, loses it again as the trailing one and then fails that check. The
  // insert also guarantees that back() has a character to look at.
  if (value.empty() || (value.front() != ' ' && value.front() != '-')) {
    value.insert(value.begin(), ' ');
  }
  if (value.back() == ' ') {
    value.pop_back();
  }
  if (value != TMEW.text) {
    TMEW.text = value;
    TMEWChange();
  }
  const std::string value_message(modem_texts::kValueWrong);
  if (CharacterCount(TMEW.text) != 5) {
    ui_.Message(value_message);
    Focus(TMEW);
    return false;
  }
  // Starts after the sign, which is settled above; the length check guarantees at least five bytes
  // for the index.
  for (std::size_t i = 1; i < 5; ++i) {
    const char c = TMEW.text[i];
    if (c != '.' && c != '#' && !IsDigit(c)) {
      ui_.Message(value_message);
      return false;
    }
  }

  const Bytes message = BuildValueMessage();
  Focus(TMST);
  if (port_unavailable_) {
    return false;
  }
  const Operation running(*this);
  return Send(message);
}

bool Modem::DtrPulse() {
  if (port_unavailable_) {
    return false;
  }
  const Operation running(*this);
  const ButtonsOff off{&Command1, &Command2, &Command3, &Command4, &Command5};
  log_.Clear();
  dtr_refused_ = false;
  try {
    port_.SetDtr(false);
    // The window stands still for the pulse: no event is served while DTR is low.
    HoldStill(clock_, sleeper_, timeouts::kDtrPulse);
    port_.SetDtr(true);
  } catch (const PortError&) {
    dtr_refused_ = true;
    ui_.Message(std::string(modem_texts::kDtrRefused));
    return false;
  }

  bool received = false;
  receiving_ = true;
  stop_requested_ = false;
  try {
    while (!stop_requested_) {
      Bytes got;
      // Each pass starts a fresh time-out, so reception lasts as long as the modem keeps talking
      // and ends at the first silence of kAnswer or when the close box sets the flag.
      port_.WaitUntil(
          clock_.Now(), timeouts::kAnswer,
          [&] {
            got = port_.ReadInput();
            return !got.empty();
          },
          &stop_requested_);
      if (got.empty()) {
        break;
      }
      log_.AppendEntry("R" + got);
      received = true;
    }
  } catch (const PortError&) {
    ui_.Message(link_texts::PortFailure(settings_.ComPort));
  }
  // Reached after a port failure too, so a later close click is no longer taken for a stop
  // request.
  receiving_ = false;
  if (stop_requested_) {
    // The close box came while the modem was still talking.
    Command1Click();
  }
  return received;
}

}  // namespace kv
