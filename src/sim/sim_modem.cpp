// The simulated modem (model MODEM): the peer of the modem test window.
//
// It listens on its configured line (default 9600,O,7,1). A call "S" is answered "A"; after it a
// clock message ("*", three digits, blank, six digits, blank, four digits, CR: 17 characters) or
// a value message ("#", eight digits, ": ", four digits, blank, the rating character, blank, a
// blank or "-", four of digit, "." or "#", blank, CR: 25 characters) is answered "A". Any other
// message up to CR, and any other character after a call, gets the refusal "R". Outside a call
// everything but "S" is taken quietly. The fault script works on these units as on the
// Kelvane's: a call or a message is a step.
//
// DTR: when the PC has held DTR off for at least half a second and switches it on again, the
// modem starts afresh and sends its text lines, each ended by CR, a moment apart. Only an
// in-process port passes DTR on (a pseudo-terminal has no modem-control lines).
#include "base/number_text.h"
#include "sim/sim_device.h"

namespace kv {
namespace {

// A message that never ends with CR is forgotten at this length.
constexpr std::size_t kLongestMessage = 256;
// The shortest DTR drop the modem takes as a reset.
constexpr double kDtrReset = 0.5;

bool DigitsAt(const Bytes& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (!IsDigit(text[i])) {
      return false;
    }
  }
  return true;
}

bool IsClockMessage(const Bytes& m) {
  return m.size() == 17 && m[0] == '*' && DigitsAt(m, 1, 3) && m[4] == ' ' && DigitsAt(m, 5, 6) &&
         m[11] == ' ' && DigitsAt(m, 12, 4) && m[16] == kCR;
}

bool IsValueMessage(const Bytes& m) {
  if (m.size() != 25 || m[0] != '#' || !DigitsAt(m, 1, 8) || m.compare(9, 2, ": ") != 0 ||
      !DigitsAt(m, 11, 4) || m[15] != ' ' || m[17] != ' ' || (m[18] != ' ' && m[18] != '-') ||
      m[23] != ' ' || m[24] != kCR) {
    return false;
  }
  for (std::size_t i = 19; i < 23; ++i) {
    if (!IsDigit(m[i]) && m[i] != '.' && m[i] != '#') {
      return false;
    }
  }
  return true;
}

}  // namespace

void SimDevice::HearModem(double time, char byte) {
  switch (state_) {
    case State::kRequest:
      unit_ += byte;
      if (byte == kCR) {
        const Bytes message = unit_;
        Forget();
        TakeUnit(time, message, &SimDevice::HandleModemMessage);
      } else if (unit_.size() >= kLongestMessage) {
        Forget();
      }
      return;
    case State::kCalled:
      if (byte == '*' || byte == '#') {
        state_ = State::kRequest;
        unit_ = Bytes(1, byte);
        return;
      }
      state_ = State::kIdle;
      if (byte == 'S') {
        TakeUnit(time, Bytes(1, byte), &SimDevice::HandleCall);
      } else if (byte == 'N') {
        // The PC gave up on the call.
        TakeUnit(time, Bytes(1, byte), &SimDevice::HandleQuiet);
      } else {
        TakeUnit(time, Bytes(1, byte), &SimDevice::HandleUnserved);
      }
      return;
    case State::kIdle:
      TakeUnit(time, Bytes(1, byte),
               byte == 'S' ? &SimDevice::HandleCall : &SimDevice::HandleQuiet);
      return;
    case State::kAdmitted:
    case State::kBlock:
      Forget();
      return;
  }
}

SimDevice::Reply SimDevice::HandleModemMessage(double /*time*/, const Bytes& message) {
  if (IsClockMessage(message) || IsValueMessage(message)) {
    return {{0.0, "A"}};
  }
  return {{0.0, Refusal()}};
}

void SimDevice::SetDtr(double now, bool on) {
  if (!on) {
    if (!dtr_off_since_) {
      dtr_off_since_ = now;
    }
    return;
  }
  if (!dtr_off_since_) {
    return;
  }
  const double off_for = now - *dtr_off_since_;
  dtr_off_since_.reset();
  if (mode_ != Mode::kModem || off_for < kDtrReset) {
    return;
  }
  Forget();
  const auto line = [](double pause, const char* text) {
    return Piece{pause, Bytes(text) + kCR, 1, 0.0, true};
  };
  Send(now, {line(0.2, "RLX-Modem 2400"), line(0.3, "Leitung frei"), line(0.3, "BEREIT")});
}

}  // namespace kv
