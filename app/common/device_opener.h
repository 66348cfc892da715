#pragma once

#include <memory>
#include <string>

#include "base/clock.h"
#include "link/comm_control.h"

namespace kv {

// Makes the control for a device name from the port map: "sim:..." is the simulated device in
// this process, anything else a real serial port.
std::unique_ptr<CommControl> OpenDevice(const std::string& device, Clock& clock);

}  // namespace kv
