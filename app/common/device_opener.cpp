#include "common/device_opener.h"

#include "link/qt_comm_control.h"
#include "sim/sim_config.h"
#include "sim/sim_port.h"

namespace kv {

std::unique_ptr<CommControl> OpenDevice(const std::string& device, Clock& clock) {
  if (IsSimName(device)) {
    return OpenSimPort(device, clock);
  }
  return std::make_unique<QtCommControl>(device);
}

}  // namespace kv
