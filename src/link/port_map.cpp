/*
 * Finds the device name for a COM port number. DeviceFor asks the overrides first, then the
 * entries of the config file, then the system's default name. Refresh keeps the entries in step
 * with the file and rereads it unless its stamp is unchanged and old enough to rely on. A config
 * file that exists but cannot be read surfaces as a PortError from DeviceFor.
 */
#include "link/port_map.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/number_text.h"

namespace kv {
namespace {

// How recent a file's time stamp may be for its stamp to be trusted: above the coarsest time
// stamp resolution of the file systems in use (2 s on FAT).
constexpr std::int64_t kRecentStampNs = 3'000'000'000;

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string WindowsPortPath(std::string_view device) {
  const bool com = device.size() > 3 && (device[0] == 'C' || device[0] == 'c') &&
                   (device[1] == 'O' || device[1] == 'o') &&
                   (device[2] == 'M' || device[2] == 'm') &&
                   device.find_first_not_of("0123456789", 3) == std::string_view::npos;
  return com ? "\\\\.\\" + std::string(device) : std::string(device);
}

int PortNumber(std::string_view com_port) {
  const double value = NumberInText(com_port);
  // Written as a negation so that NaN fails as well; the upper bound keeps the conversion to int
  // in range.
  if (!(value >= 0.0) || value > static_cast<double>(std::numeric_limits<int>::max())) {
    return 0;
  }
  return static_cast<int>(std::lround(value));
}

std::string ReadPortConfig(const std::string& path) {
  std::error_code ec;
  // If the query itself fails, ec is set and the read below is tried, so an error is not mistaken
  // for a missing file.
  if (!std::filesystem::exists(path, ec) && !ec) {
    return {};
  }
  try {
    return ReadFileBytes(path, kMaxPortConfigSize);
  } catch (const FileError&) {
    // A named device that cannot be learned must not become the system's default port.
    throw PortError("Portdatei lässt sich nicht lesen: " + path);
  }
}

PortMap::PortMap(std::string config_path) : config_path_(std::move(config_path)) {}

void PortMap::Override(int port, std::string device) {
  overrides_[port] = std::move(device);
}

std::map<int, std::string> PortMap::ParseConfig(const std::string& text) {
  std::map<int, std::string> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Also removes the CR that getline leaves on lines ending in CRLF.
    line = Trim(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const auto eq = line.find('=');
    // The shortest key, "COM1", puts the "=" at index 4.
    if (eq == std::string::npos || eq < 4) {
      continue;
    }
    const std::string key = Trim(line.substr(0, eq));
    if (key.size() < 4 || (key.compare(0, 3, "COM") != 0 && key.compare(0, 3, "com") != 0)) {
      continue;
    }
    int port = 0;
    const char* begin = key.data() + 3;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(begin, end, port);
    if (ec != std::errc() || ptr != end || port <= 0) {
      continue;
    }
    const std::string device = Trim(line.substr(eq + 1));
    if (!device.empty()) {
      // When a port is listed twice the later line wins, but one with an empty device is skipped
      // and leaves the earlier entry.
      entries[port] = device;
    }
  }
  return entries;
}

std::string PortMap::DefaultDevice(int port) {
#if defined(_WIN32)
  return "COM" + std::to_string(port);
#else
  // The tty numbers start at 0, so COM1 is /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

void PortMap::Refresh() const {
  const FileStamp now = StampOfFile(config_path_);
  if (stamp_trusted_ && now == stamp_) {
    return;
  }
  const std::int64_t read_at = FileClockNowNs();
  entries_.clear();
  // Cleared before the read, which may throw: the next call then tries the file again.
  stamp_trusted_ = false;
  if (now.exists) {
    ++file_reads_;
  }
  // Without a stamp, too, the reader decides: no file means no entries, a file that cannot be
  // read fails the opening.
  entries_ = ParseConfig(ReadPortConfig(config_path_));
  stamp_ = now;
  // A file changed 2 s before the read could change again under the same stamp, so it is read
  // again next time; at 10 s the entries are kept. Both times were taken before the read, so a
  // write during it shows up as a new stamp.
  stamp_trusted_ = now.exists && read_at - now.modified_ns > kRecentStampNs;
}

std::string PortMap::DeviceFor(int port) const {
  // Checked before Refresh, so an overridden port works even when the config file cannot be read.
  if (const auto it = overrides_.find(port); it != overrides_.end()) {
    return it->second;
  }
  Refresh();
  if (const auto it = entries_.find(port); it != entries_.end()) {
    return it->second;
  }
  return DefaultDevice(port);
}

}  // namespace kv
