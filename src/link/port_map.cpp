#include "link/port_map.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "base/errors.h"
#include "base/file_io.h"

namespace kv {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string ReadPortConfig(const std::string& path) {
  std::error_code ec;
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
    line = Trim(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const auto eq = line.find('=');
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
      entries[port] = device;
    }
  }
  return entries;
}

std::string PortMap::DefaultDevice(int port) {
#if defined(_WIN32)
  return "COM" + std::to_string(port);
#else
  return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

std::string PortMap::DeviceFor(int port) const {
  if (const auto it = overrides_.find(port); it != overrides_.end()) {
    return it->second;
  }
  const auto entries = ParseConfig(ReadPortConfig(config_path_));
  if (const auto it = entries.find(port); it != entries.end()) {
    return it->second;
  }
  return DefaultDevice(port);
}

}  // namespace kv
