#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/ui.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"

namespace kv {

// How an exchange ended, for callers that must tell a failure from a short reply without reading
// message texts. The engine has already shown its message when one is due.
enum class ExchangeOutcome {
  kAcknowledged,   // the reply came and was acknowledged (modem: an answer came)
  kEndedByDevice,  // the device ended it with "R" (modem: answered "R" or "NR"); no message
  kRefused,        // no or a wrong answer, or silence: the "antwortet nicht" message was shown
  kPortError,      // a port operation failed: the "lässt sich nicht öffnen" message was shown
};

struct ExchangeResult {
  Bytes data;  // the reply frames in arrival order, each with its CR
  ExchangeOutcome outcome = ExchangeOutcome::kRefused;
};

struct DialogueOptions {
  Peer peer = Peer::kKelvane;
  // The power monitor empties its traffic box at the start of every exchange; the modem window
  // always does.
  bool clear_log_at_start = false;
};

// One complete call/request/reply exchange. Device windows: the port is opened at the start and
// closed at every end. Modem window: the window keeps the port open, one answer is taken and
// nothing is acknowledged.
class Dialogue {
 public:
  Dialogue(SerialPort& port, TrafficLog& log, Ui& ui, DialogueOptions options = {});

  ExchangeResult Exchange(std::string_view request, bool MultiFrame);

 private:
  // The states after the port is open; each returns the finished result.
  ExchangeResult Call(std::string_view request, bool multi_frame);
  ExchangeResult CollectFrames(bool multi_frame);
  ExchangeResult TakeModemAnswer();
  ExchangeResult Refuse(Bytes data);

  SerialPort& port_;
  TrafficLog& log_;
  Ui& ui_;
  DialogueOptions options_;
};

}  // namespace kv
