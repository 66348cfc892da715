#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/file_io.h"

namespace kv {

// The name Windows opens a port by: "COM7" (any case, any number) is "\\.\COM7", the form that
// also reaches COM10 and above; every other name stays as it is.
std::string WindowsPortPath(std::string_view device);

// The port number that a ComPort text means: its numeric value (read as a text box's number),
// rounded; 0 when that is no port number.
int PortNumber(std::string_view com_port);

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
  // Looks at the file on every call but reads it only when it is another file or its size or
  // time stamps changed since it was read, so an edit takes effect at the next opening while a
  // search of nine openings reads it once.
  std::string DeviceFor(int port) const;

  // How often the file was read so far.
  long FileReads() const { return file_reads_; }

  // The device a port number means without an entry: /dev/ttyS(n-1) on Linux, COMn on Windows.
  static std::string DefaultDevice(int port);
  // The entries of a KVPORTS.CFG text.
  static std::map<int, std::string> ParseConfig(const std::string& text);

 private:
  // What a look at the file tells without reading it.
  void Refresh() const;

  std::string config_path_;
  std::map<int, std::string> overrides_;
  // The file's entries as last read, and the stamp they were read under. A stamp taken while the
  // file's time stamp was still recent is not trusted: a second write within the same tick of
  // the file system's clock would leave it as it was.
  mutable std::map<int, std::string> entries_;
  mutable FileStamp stamp_;
  mutable bool stamp_trusted_ = false;
  mutable long file_reads_ = 0;
};

}  // namespace kv
