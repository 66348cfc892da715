#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/event_pump.h"
#include "base/settings.h"
#include "link/comm_control.h"

namespace kv {

// The thin layer between a window and its port control: applies the line parameters, opens and
// closes, writes, and offers the two receive waits of the dialogue. Port failures are thrown as
// PortError to the caller.
class SerialPort {
 public:
  SerialPort(CommControl& comm, Settings& settings, Clock& clock, EventPump& pump);

  // Line settings from Settings, port number from ComPort, then open if closed.
  void OpenPort();
  // The same with another line settings text (the probe's pair, the update line).
  void OpenPort(std::string_view line_settings);
  void ClosePort();
  void Send(std::string_view text);
  // Whatever one read delivers within 1.0 s; empty when nothing came.
  Bytes ReceiveAny();
  // One frame: "R", "N", or characters up to and including CR; after a gap of 1.0 s between
  // characters the part received so far.
  Bytes ReceiveFrame();
  // One read of everything the port holds now.
  Bytes ReadInput();
  bool IsOpen() const { return comm_.IsOpen(); }

  Bytes& ReceiveBuffer() { return receive_buffer_; }
  Settings& settings() { return settings_; }
  Clock& clock() { return clock_; }
  EventPump& pump() { return pump_; }

  static constexpr double kAnswerWait = 1.0;
  static constexpr double kCharacterGap = 1.0;

 private:
  // Yields until the next poll: sleeps no longer than the time left of the limit.
  void YieldBefore(double start, double limit);

  CommControl& comm_;
  Settings& settings_;
  Clock& clock_;
  EventPump& pump_;
  Bytes receive_buffer_;
};

}  // namespace kv
