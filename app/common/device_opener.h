#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "link/comm_control.h"

namespace kv {

// Makes the control for a device name from the port map: "sim:..." is the simulated device in
// this process, anything else a real serial port.
std::unique_ptr<CommControl> OpenDevice(const std::string& device, Clock& clock);

// Why a device name can never be opened, known before any opening: the reason a "sim:" name is
// malformed. Nothing for a name that may work (whether a real port exists shows at its opening).
std::optional<std::string> DeviceNameProblem(const std::string& device);

// Whether a device the system does not list as a serial port is there: a simulated device whose
// name parses, or a device file (a pseudo-terminal).
bool DeviceExists(const std::string& device);

}  // namespace kv
