#include "link/serial_port.h"

#include "base/errors.h"
#include "link/line_settings.h"
#include "link/port_map.h"

namespace kv {

SerialPort::SerialPort(CommControl& comm, Settings& settings, Clock& clock, EventPump& pump)
    : comm_(comm), settings_(settings), clock_(clock), pump_(pump) {}

void SerialPort::OpenPort() {
  OpenPort(DialogueLineSettings(settings_.BaudRate, settings_.Parity));
}

void SerialPort::OpenPort(std::string_view line_settings) {
  comm_.SetSettings(line_settings);
  comm_.SetCommPort(PortNumber(settings_.ComPort));
  if (!comm_.IsOpen()) {
    comm_.Open();
  }
}

void SerialPort::ClosePort() {
  if (comm_.IsOpen()) {
    comm_.Close();
  }
}

void SerialPort::CloseQuietly() {
  try {
    ClosePort();
  } catch (const PortError&) {
  }
}

void SerialPort::Send(std::string_view text) {
  comm_.Write(text);
}

Bytes SerialPort::ReadInput() {
  return comm_.ReadAll();
}

WaitSources SerialPort::Sources() {
  return WaitSources{clock_, pump_, [this] { return comm_.NextArrival(); }};
}

WaitEnd SerialPort::WaitUntil(double start, double limit, const std::function<bool()>& ready,
                              const bool* abort) {
  return kv::WaitUntil(Sources(), start, limit, ready, abort);
}

WaitEnd SerialPort::Pause(double seconds, const bool* abort) {
  return kv::Pause(Sources(), seconds, abort);
}

Bytes SerialPort::ReceiveAny(double limit) {
  Bytes got;
  WaitUntil(clock_.Now(), limit, [&] {
    got = comm_.ReadAll();
    return !got.empty();
  });
  return got;
}

Bytes SerialPort::ReceiveFrame() {
  double start = clock_.Now();
  double polled = start;  // when the event loop ran and the port was read last
  Bytes frame;
  while (true) {
    if (receive_buffer_.empty()) {
      // Sleep until the next character or the end of the gap.
      const WaitEnd end = WaitUntil(start, timeouts::kCharacterGap, [&] {
        receive_buffer_ += comm_.ReadAll();
        return !receive_buffer_.empty();
      });
      if (end != WaitEnd::kReady) {
        return frame;
      }
      polled = clock_.Now();
    } else {
      // Characters already buffered need no sleep. Between them the event loop runs and the port
      // is read again, but at most once in kBufferedPollPeriod: a reply that came in one read is
      // taken without a pass of the event loop for each of its characters, and a press or new
      // data wait no longer than that period.
      const double now = clock_.Now();
      if (now - start >= timeouts::kCharacterGap) {
        return frame;
      }
      if (now - polled >= kBufferedPollPeriod) {
        pump_.Yield(0.0);
        receive_buffer_ += comm_.ReadAll();
        polled = clock_.Now();
      }
    }
    frame.push_back(receive_buffer_.front());
    receive_buffer_.erase(0, 1);
    if (frame == "R" || frame == "N") {
      return frame;
    }
    start = clock_.Now();
    if (frame.back() == kCR) {
      return frame;
    }
  }
}

}  // namespace kv
