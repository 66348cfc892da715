#pragma once
// The far end of a simulated serial line as the ports see it: the simulated Kelvane (SimDevice)
// or a replayed trace (ReplayDevice). The in-process port and the pty server talk to a peer only
// through this, so whatever a peer is, it is attached in the same two ways.

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "link/line_settings.h"

namespace kv {

class SimPeer {
 public:
  virtual ~SimPeer() = default;

  // The PC opens its port at `now`; throws PortError when this opening fails.
  virtual void Attach(double now) = 0;
  virtual void Detach(double now) = 0;
  virtual bool attached() const = 0;
  // The PC sends bytes at `now` with its line settings (an in-process port).
  virtual void Transmit(double now, const LineSettings& line, std::string_view bytes) = 0;
  // One byte reached the peer at `time` with these settings (the pty server); times do not
  // decrease from call to call.
  virtual void Hear(double time, const LineSettings& line, char byte) = 0;
  // Bytes read together from a pseudo-terminal: byte i reached the peer at first + i * step.
  virtual void HearRun(double first, double step, const LineSettings& line,
                       std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      Hear(first + step * static_cast<double>(i), line, bytes[i]);
    }
  }
  // The peer's bytes that are due at `now` for a PC listening with `line`.
  virtual Bytes Collect(double now, const LineSettings& line) = 0;
  // When the next burst of the peer's bytes has fully arrived; nullopt when nothing is coming.
  virtual std::optional<double> NextBurstTime() const = 0;
  // The line is down: every port operation fails with LineDownText until the next opening.
  virtual bool LineDown(double now) const = 0;
  virtual std::string LineDownText() const { return "Simulierte Kelvane: Verbindung unterbrochen"; }
  virtual void SetDtr(double now, bool on) = 0;
  // The line the switch-over request "S@UPDATEREQ" + CR is sent on: a pty server that reads it
  // after the PC has already reopened on the update line counts it as sent on this one.
  virtual LineSettings SwitchOverLine() const = 0;
};

}  // namespace kv
