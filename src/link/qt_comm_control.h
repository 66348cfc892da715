#pragma once

#include <QSerialPort>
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
  void Open() override;
  void Close() override;
  void Write(std::string_view bytes) override;
  Bytes ReadAll() override;
  void SetDtr(bool on) override;

 private:
  void Apply();
  bool IsPseudoTerminal();
  [[noreturn]] void Fail(const char* what);

  std::string device_;
  std::string settings_ = "9600,n,8,1";
  bool dtr_ = false;
  QSerialPort port_;
};

}  // namespace kv
