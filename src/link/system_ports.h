#pragma once
// The serial ports the system has, and what a COM port's device is among them: the text of
// `kvtool ports` and the tips of the main window's COM entries. The system's list comes from the
// platform (qt_system_ports.h); everything here works on a given list.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/port_map.h"

namespace kv {

// One serial port as the system describes it. Texts are UTF-8; empty where the system says
// nothing.
struct SystemPort {
  std::string path;  // what opens it: /dev/ttyUSB0, COM3
  std::string description;
  std::string manufacturer;
  std::string serial_number;
  std::optional<std::uint16_t> vendor_id;  // USB ids, where known
  std::optional<std::uint16_t> product_id;
  std::vector<std::string> by_id;  // the stable names pointing to it (/dev/serial/by-id/...)
};

// Whether a device name that is no listed port is there all the same (a pseudo-terminal, a port
// the system does not describe, a simulated device).
using DevicePresence = std::function<bool(const std::string& device)>;

// What a COM port opens and what the system says of it.
struct ComPortDevice {
  int port = 0;
  std::string device;
  bool present = false;
  const SystemPort* system = nullptr;  // the listed port the device is, if any
};

// The port of the list that a device name means: by its path or one of its stable names.
const SystemPort* FindSystemPort(const std::vector<SystemPort>& ports, const std::string& device);

// The device of a COM port: there when it is a listed port or `exists` finds it.
ComPortDevice DescribeComPort(int port, const PortMap& map, const std::vector<SystemPort>& ports,
                              const DevicePresence& exists);

// "VVVV:PPPP" in hex digits, "" when the ids are not known.
std::string UsbIds(const SystemPort& port);

// One line on the device: "/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K…",
// "/dev/ttyS3 – nicht vorhanden", or the device alone when the system says nothing of it.
std::string ComPortText(const ComPortDevice& com);

// The text of `kvtool ports`: every listed port with its details and stable names, then COM1 to
// COM4 with the device each opens.
std::string PortListingText(const std::vector<SystemPort>& ports,
                            const std::vector<ComPortDevice>& coms);

// The four COM ports of the main window and of `kvtool ports`.
inline constexpr int kComPortCount = 4;
std::vector<ComPortDevice> DescribeComPorts(const PortMap& map,
                                            const std::vector<SystemPort>& ports,
                                            const DevicePresence& exists);

// The tips of the main window's COM entries: ComPortText for each of the four; when KVPORTS.CFG
// cannot be read, why, for each.
std::vector<std::string> ComPortTips(const PortMap& map, const std::vector<SystemPort>& ports,
                                     const DevicePresence& exists);

}  // namespace kv
