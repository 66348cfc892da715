#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/event_pump.h"
#include "base/settings.h"
#include "base/timeouts.h"
#include "base/wait.h"
#include "link/comm_control.h"

namespace kv {

// The thin layer between a window and its port control: applies the line parameters, opens and
// closes, writes, and offers the two receive waits of the dialogue. Port failures are thrown as
// PortError to the caller.
class SerialPort {
 public:
  SerialPort(CommControl& comm, Settings& settings, Clock& clock, EventPump& pump);

  // While ReceiveFrame takes characters that are already buffered, the event loop runs at most
  // this often (seconds).
  static constexpr double kBufferedPollPeriod = 0.001;

  // Line settings from Settings, port number from ComPort, then open if closed.
  void OpenPort();
  // The same with another line settings text (the probe's pair, the update line).
  void OpenPort(std::string_view line_settings);
  void ClosePort();
  // Closes the port when it is open and ignores a failure to do so: the way out after a
  // failure, or when the window is left, where a port that fails even to close is given up.
  void CloseQuietly();
  void Send(std::string_view text);
  // Whatever one read delivers within `limit` seconds (1.0 s for the dialogue); empty when
  // nothing came.
  Bytes ReceiveAny(double limit = timeouts::kAnswer);
  // One frame: "R", "N", or characters up to and including CR; after a gap of 1.0 s between
  // characters the part received so far.
  Bytes ReceiveFrame();
  // One read of everything the port holds now.
  Bytes ReadInput();
  bool IsOpen() const { return comm_.IsOpen(); }
  // Raises or drops DTR; a port without the line (a pseudo-terminal) throws PortError.
  void SetDtr(bool on) { comm_.SetDtr(on); }

  // The one wait (base/wait.h) on this port: sleeps until the port's next byte is due, an event
  // comes, or the deadline; `ready` is asked after each wake-up.
  WaitEnd WaitUntil(double start, double limit, const std::function<bool()>& ready,
                    const bool* abort = nullptr);
  // A pause that only the abort request ends early (the cyclic query's ten seconds).
  WaitEnd Pause(double seconds, const bool* abort = nullptr);
  WaitSources Sources();

  Bytes& ReceiveBuffer() { return receive_buffer_; }
  Settings& settings() { return settings_; }

 private:
  CommControl& comm_;
  Settings& settings_;
  Clock& clock_;
  EventPump& pump_;
  Bytes receive_buffer_;
};

}  // namespace kv
