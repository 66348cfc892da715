#pragma once

#include <map>
#include <string>

namespace kv {

// Which device a port number opens. The optional file KVPORTS.CFG in the working directory names
// devices for port numbers, one line each ("COM1=/dev/ttyUSB0", "COM2=sim:KV3"); blank lines and
// lines starting with '#' are skipped. Without an entry, COMn is /dev/ttyS(n-1) on Linux and COMn
// on Windows. Names set by Override (the command line's --port) win over the file.
class PortMap {
 public:
  explicit PortMap(std::string config_path = "KVPORTS.CFG");

  void Override(int port, std::string device);
  // Reads the file anew on every call, so an edit takes effect at the next opening.
  std::string DeviceFor(int port) const;

  static std::string DefaultDevice(int port);
  // The entries of a KVPORTS.CFG text.
  static std::map<int, std::string> ParseConfig(const std::string& text);

 private:
  std::string config_path_;
  std::map<int, std::string> overrides_;
};

}  // namespace kv
