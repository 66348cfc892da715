#pragma once

#include <QSerialPort>
#include <chrono>
#include <string>

#include "link/comm_control.h"

namespace kv {

// The real serial line through QSerialPort: one named device (/dev/ttyUSB0, COM3, a pty path).
// No flow control; every failure becomes PortError.
class QtCommControl final : public CommControl {
 public:
  explicit QtCommControl(std::string device);
  ~QtCommControl() override;

  void SetSettings(std::string_view settings) override;
  void SetCommPort(int port) override;
  bool IsOpen() const override;
  bool Reopenable() const override { return true; }
  void Open() override;
  void Close() override;
  void Write(std::string_view bytes) override;
  Bytes ReadAll() override;
  void SetDtr(bool on) override;

 private:
  void Apply();
  bool IsPseudoTerminal();
  // On a pseudo-terminal: waits until the bytes written would have left a real line.
  void WaitOnWire();
  [[noreturn]] void Fail(const char* what);
  // The line hung up: a pulled adapter, the far end of a pseudo-terminal closed.
  bool HungUp();
  // Why the last operation failed, in German; error_number is errno right after it.
  std::string Reason(int error_number) const;

  std::string device_;
  std::string settings_ = "9600,n,8,1";
  double character_seconds_ = 10.0 / 9600.0;  // of settings_
  bool dtr_ = false;
  bool pty_ = false;
  // When the bytes written so far would have left a real line at the settings they went with;
  // an answer read brings it to now.
  std::chrono::steady_clock::time_point on_wire_until_{};
  QSerialPort port_;
};

}  // namespace kv
