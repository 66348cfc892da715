#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace kv {

// A real KVPORTS.CFG names a few ports; a larger file is none.
inline constexpr std::size_t kMaxPortConfigSize = 1024 * 1024;

// The text of KVPORTS.CFG; "" when there is no such file. Throws PortError when it exists but
// cannot be read or is larger than kMaxPortConfigSize, so the opening fails with the port's
// message instead of opening a port the file did not mean.
std::string ReadPortConfig(const std::string& path);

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
