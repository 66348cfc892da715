#pragma once
// The system's serial ports through QSerialPortInfo, with the stable names under
// /dev/serial/by-id that point to each (Linux).

#include <string>
#include <vector>

#include "link/system_ports.h"

namespace kv {

std::vector<SystemPort> QtSystemPorts();

// Whether a device file is there (a port the system does not list, a pseudo-terminal).
bool QtDeviceFileExists(const std::string& device);

}  // namespace kv
