/*
 * Joins the device names a port map gives to COM ports with the system's list of serial ports and
 * renders the result as German text. Lookup yields one record per COM port, which the text
 * functions turn into single lines, tips or a whole listing. Each record points into the caller's
 * port list, so that list must outlive it and stay unchanged.
 */
#include "link/system_ports.h"

#include <algorithm>
#include <cstdio>

#include "base/errors.h"

namespace kv {
namespace {

// Zero-padded lowercase, so 0x403 gives "0403". The buffer holds four digits and the terminator,
// which is enough because a 16-bit value goes no higher than ffff.
std::string Hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
  return text;
}

// "FT232R USB UART, Seriennr. A10K…": what the system says of a port, "" when nothing.
std::string Summary(const SystemPort& port) {
  std::string text = port.description;
  if (!port.serial_number.empty()) {
    text += (text.empty() ? "" : ", ") + std::string("Seriennr. ") + port.serial_number;
  }
  return text;
}

}  // namespace

const SystemPort* FindSystemPort(const std::vector<SystemPort>& ports, const std::string& device) {
  for (const SystemPort& port : ports) {
    if (port.path == device ||
        std::find(port.by_id.begin(), port.by_id.end(), device) != port.by_id.end()) {
      return &port;
    }
  }
  return nullptr;
}

ComPortDevice DescribeComPort(int port, const PortMap& map, const std::vector<SystemPort>& ports,
                              const DevicePresence& exists) {
  ComPortDevice com;
  com.port = port;
  com.device = map.DeviceFor(port);
  com.system = FindSystemPort(ports, com.device);
  // `exists` is asked only for a device missing from the list, and an empty function counts as no.
  com.present = com.system != nullptr || (exists && exists(com.device));
  return com;
}

std::vector<ComPortDevice> DescribeComPorts(const PortMap& map,
                                            const std::vector<SystemPort>& ports,
                                            const DevicePresence& exists) {
  std::vector<ComPortDevice> coms;
  for (int port = 1; port <= kComPortCount; ++port) {
    coms.push_back(DescribeComPort(port, map, ports, exists));
  }
  return coms;
}

std::vector<std::string> ComPortTips(const PortMap& map, const std::vector<SystemPort>& ports,
                                     const DevicePresence& exists) {
  std::vector<std::string> tips;
  try {
    for (const ComPortDevice& com : DescribeComPorts(map, ports, exists)) {
      tips.push_back(ComPortText(com));
    }
  } catch (const PortError& error) {
    // One failure replaces the tips built so far: if COM3 throws, the two finished lines go and
    // all four entries carry the error text.
    tips.assign(kComPortCount, error.what());
  }
  return tips;
}

std::string UsbIds(const SystemPort& port) {
  // Tests whether both ids are known, not their value, so an id of 0 still prints as 0000.
  if (!port.vendor_id || !port.product_id) {
    return "";
  }
  return Hex4(*port.vendor_id) + ":" + Hex4(*port.product_id);
}

std::string ComPortText(const ComPortDevice& com) {
  if (!com.present) {
    return com.device + " – nicht vorhanden";
  }
  // A device found only by `exists` is present with a null `system`.
  const std::string summary = com.system != nullptr ? Summary(*com.system) : "";
  return summary.empty() ? com.device : com.device + " – " + summary;
}

std::string PortListingText(const std::vector<SystemPort>& ports,
                            const std::vector<ComPortDevice>& coms) {
  std::string out = "Serielle Schnittstellen des Systems:\n";
  if (ports.empty()) {
    out += "  keine gefunden\n";
  }
  for (const SystemPort& port : ports) {
    out += "  " + port.path + "\n";
    // Skips empty values, so a detail the system does not know leaves no line; the "" from UsbIds
    // relies on this.
    const auto detail = [&out](const char* what, const std::string& value) {
      if (!value.empty()) {
        out += std::string("      ") + what + value + "\n";
      }
    };
    detail("Beschreibung: ", port.description);
    detail("Hersteller:   ", port.manufacturer);
    detail("Seriennummer: ", port.serial_number);
    detail("USB-Kennung:  ", UsbIds(port));
    for (const std::string& name : port.by_id) {
      detail("Fester Name:  ", name);
    }
  }
  out += "\nCOM-Ports (KVPORTS.CFG oder Vorgabe):\n";
  for (const ComPortDevice& com : coms) {
    out += "  COM" + std::to_string(com.port) + "  " + ComPortText(com) + "\n";
  }
  return out;
}

}  // namespace kv
