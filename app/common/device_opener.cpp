#include "common/device_opener.h"

#include "link/qt_comm_control.h"

namespace kv {

std::unique_ptr<CommControl> OpenDevice(const std::string& device, Clock& /*clock*/) {
  return std::make_unique<QtCommControl>(device);
}

}  // namespace kv
