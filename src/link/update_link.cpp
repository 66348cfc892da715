#include "link/update_link.h"

#include <stdexcept>

#include "base/errors.h"
#include "base/timeouts.h"
#include "link/line_settings.h"

namespace kv {

Bytes BlockFrame(char letter, std::uint16_t address, std::string_view data) {
  if (data.size() > kMaxBlockData) {
    throw std::length_error("block of more than " + std::to_string(kMaxBlockData) + " data bytes");
  }
  Bytes frame;
  frame.reserve(kBlockHeaderSize + data.size());
  frame.push_back(letter);
  frame.push_back(Char(0x13));
  frame.push_back(Char(0x58));
  frame.push_back(Char(0x00));
  frame.push_back(Char(address >> 8));
  frame.push_back(Char(address & 0xFF));
  frame.push_back(Char(data.size() % 256));
  frame.push_back(CheckByte(frame));
  frame.append(data);
  return frame;
}

UpdateLink::UpdateLink(CommControl& Duep, Settings& settings, Clock& clock, EventPump& pump)
    : port_(Duep, settings, clock, pump),
      settings_(settings),
      clock_(clock),
      last_settings_(kUpdateLineSettings) {}

bool UpdateLink::ProbeUpdateMode(const std::function<void()>& opened) {
  last_settings_ = std::string(kUpdateLineSettings);
  port_.OpenPort(last_settings_);
  if (opened) {
    opened();
  }
  if (SendBlock('V', 0, {}, timeouts::kBlockReply) == "A") {
    return true;
  }
  if (port_failed_) {
    // A port that fails is no answer "no": the procedure ends with its port message.
    throw PortError("Port fehlgeschlagen bei der Abfrage des Update-Modus");
  }
  port_.ClosePort();
  return false;
}

bool UpdateLink::RequestUpdateMode(const Progress& progress) {
  last_settings_ = DialogueLineSettings(settings_.BaudRate, settings_.Parity);
  port_.OpenPort(last_settings_);
  port_.Send(kUpdateRequest);
  // Write returns once the request has left the port, so closing cannot cut it off.
  port_.ClosePort();
  last_settings_ = std::string(kUpdateLineSettings);
  port_.OpenPort(last_settings_);
  if (progress) {
    progress(SwitchStage::kUpdateLineOpen);
  }
  const double start = clock_.Now();
  // The first look comes before any wait.
  Bytes collected = port_.ReadInput();
  const auto ends_with_cr = [&] { return !collected.empty() && collected.back() == kCR; };
  if (!ends_with_cr()) {
    port_.WaitUntil(start, timeouts::kUpdateAck, [&] {
      collected += port_.ReadInput();
      return ends_with_cr();
    });
  }
  if (progress) {
    progress(SwitchStage::kAnswerTaken);
  }
  return collected == kUpdateAcknowledge;
}

void UpdateLink::EnsureOpen() {
  if (!port_.IsOpen()) {
    port_.OpenPort(last_settings_);
  }
}

Bytes UpdateLink::SendBlock(char letter, std::uint16_t address, std::string_view data,
                            double timeout) {
  // Built first: a caller's oversized block is its own fault, not a silent empty reply.
  const Bytes frame = BlockFrame(letter, address, data);
  port_failed_ = false;
  try {
    // A late answer to an earlier block must not pass for the admission.
    port_.ReadInput();
    port_.Send("S");
    if (ReceiveReply(timeouts::kAdmission) != "A") {
      port_.Send("N");
      return {};
    }
    port_.Send(frame);
    return ReceiveReply(timeout);
  } catch (const PortError&) {
    port_failed_ = true;
    return {};
  }
}

Bytes UpdateLink::ReceiveReply(double timeout) {
  try {
    return port_.ReceiveAny(timeout);
  } catch (const PortError&) {
    // A port error or hang-up ends the wait at once, whatever is left of the time-out.
    port_failed_ = true;
    return {};
  }
}

}  // namespace kv
