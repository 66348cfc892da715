/*
 * Runs one exchange: a call with "S", the request once the peer answers "A", then the reply.
 * Exchange hands over to Call, which goes on to CollectFrames for a device or TakeModemAnswer for
 * a modem; Refuse is the exit for a wrong answer to the call and for a device reply that stops
 * short. A PortError thrown below Exchange is caught there and turned into a result. Log entries
 * begin with "T" for sent and "R" for received.
 */
#include "link/dialogue.h"

#include "base/errors.h"
#include "link/link_texts.h"

namespace kv {
namespace {

std::string RefusedText(Peer peer) {
  return std::string(peer == Peer::kModem ? link_texts::kModemRefused
                                          : link_texts::kKelvaneRefused);
}

}  // namespace

Dialogue::Dialogue(SerialPort& port, TrafficLog& log, Ui& ui, DialogueOptions options)
    : port_(port), log_(log), ui_(ui), options_(options) {}

ExchangeResult Dialogue::Exchange(std::string_view request, bool MultiFrame) {
  const bool modem = options_.peer == Peer::kModem;
  if (modem || options_.clear_log_at_start) {
    log_.Clear();
  }
  try {
    if (!modem) {
      port_.OpenPort();
    }
    return Call(request, MultiFrame);
  } catch (const PortError&) {
    ui_.Message(link_texts::PortFailure(port_.settings().ComPort));
    if (!modem) {
      port_.CloseQuietly();
    }
    return {Bytes(), ExchangeOutcome::kPortError};
  }
}

ExchangeResult Dialogue::Call(std::string_view request, bool multi_frame) {
  Bytes answer;
  // Only silence is called again, up to three times. The first bytes of any kind end the loop, so
  // a wrong answer to call 1 is refused without a second try.
  for (int call = 1; call <= 3 && answer.empty(); ++call) {
    log_.AppendEntry("TS");
    port_.Send("S");
    answer = port_.ReceiveAny();
  }
  if (!answer.empty()) {
    log_.AppendEntry("R" + answer);
  }
  if (answer != "A") {
    return Refuse(Bytes());
  }
  log_.AppendEntry("T" + std::string(request));
  port_.Send(request);
  if (options_.peer == Peer::kModem) {
    return TakeModemAnswer();
  }
  // What the device left unread belongs to an earlier exchange.
  port_.ReceiveBuffer().clear();
  return CollectFrames(multi_frame);
}

ExchangeResult Dialogue::CollectFrames(bool multi_frame) {
  Bytes data;
  while (true) {
    const Bytes frame = port_.ReceiveFrame();
    if (frame.empty()) {
      // Frames gathered before the silence still go back to the caller, marked kRefused.
      return Refuse(std::move(data));
    }
    if (frame == "N") {
      log_.AppendEntry("RN");
      continue;
    }
    if (frame == "R") {
      log_.AppendEntry("RR");
      port_.ClosePort();
      return {std::move(data), ExchangeOutcome::kEndedByDevice};
    }
    log_.AppendEntry("R" + frame);
    data += frame;
    // A single-frame reply ends with its first data frame; a multi-frame one runs on until "E\r",
    // which stays in data as its last frame.
    if (!multi_frame || frame == "E\r") {
      log_.AppendEntry("TA");
      port_.Send("A");
      port_.ClosePort();
      return {std::move(data), ExchangeOutcome::kAcknowledged};
    }
  }
}

ExchangeResult Dialogue::TakeModemAnswer() {
  while (true) {
    const Bytes answer = port_.ReceiveAny();
    if (answer.empty()) {
      // Shown here and not through Refuse, because a silent modem is sent no "N".
      ui_.Message(RefusedText(Peer::kModem));
      return {Bytes(), ExchangeOutcome::kRefused};
    }
    if (answer == "N") {
      log_.AppendEntry("RN");
      continue;
    }
    log_.AppendEntry("R" + answer);
    if (answer == "R" || answer == "NR") {
      return {Bytes(), ExchangeOutcome::kEndedByDevice};
    }
    return {answer, ExchangeOutcome::kAcknowledged};
  }
}

ExchangeResult Dialogue::Refuse(Bytes data) {
  log_.AppendEntry("TN");
  port_.Send("N");
  ui_.Message(RefusedText(options_.peer));
  if (options_.peer == Peer::kModem) {
    return {Bytes(), ExchangeOutcome::kRefused};
  }
  port_.ClosePort();
  return {std::move(data), ExchangeOutcome::kRefused};
}

}  // namespace kv
