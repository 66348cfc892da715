#include "link/serial_port.h"

#include <algorithm>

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

void SerialPort::Send(std::string_view text) {
  comm_.Write(text);
}

Bytes SerialPort::ReadInput() {
  return comm_.ReadAll();
}

void SerialPort::YieldBefore(double start, double limit) {
  // Measured the same way as the loops' own test, so a wait never asks for a zero sleep.
  const double left = limit - (clock_.Now() - start);
  pump_.Yield(std::clamp(left, kMinSleep, kPollInterval));
}

Bytes SerialPort::ReceiveAny() {
  const double start = clock_.Now();
  while (clock_.Now() - start < kAnswerWait) {
    YieldBefore(start, kAnswerWait);
    Bytes got = comm_.ReadAll();
    if (!got.empty()) {
      return got;
    }
  }
  return {};
}

Bytes SerialPort::ReceiveFrame() {
  double start = clock_.Now();
  Bytes frame;
  while (true) {
    if (clock_.Now() - start >= kCharacterGap) {
      return frame;
    }
    // Characters already buffered need no sleep, only the yield; otherwise sleep until the
    // next character or the gap's end.
    if (receive_buffer_.empty()) {
      YieldBefore(start, kCharacterGap);
    } else {
      pump_.Yield(0.0);
    }
    receive_buffer_ += comm_.ReadAll();
    if (receive_buffer_.empty()) {
      continue;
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
