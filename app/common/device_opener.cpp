/*
 * Sorts device names by form: simulator names are served inside this process, the rest go to Qt's
 * serial port or a device-file test.
 */
#include "common/device_opener.h"

#include "link/qt_comm_control.h"
#include "link/qt_system_ports.h"
#include "sim/sim_config.h"
#include "sim/sim_port.h"
#include "sim/sim_replay.h"

namespace kv {

std::unique_ptr<CommControl> OpenDevice(const std::string& device, Clock& clock) {
  if (IsSimName(device)) {
    return OpenSimPort(device, clock);
  }
  return std::make_unique<QtCommControl>(device);
}

std::optional<std::string> DeviceNameProblem(const std::string& device) {
  // Replay names are picked out first, so ReplayNameProblem judges them and ParseSimName does not.
  if (IsReplayName(device)) {
    return ReplayNameProblem(device);
  }
  std::string reason;
  if (IsSimName(device) && !ParseSimName(device, true, &reason)) {
    return reason;
  }
  return std::nullopt;
}

bool DeviceExists(const std::string& device) {
  if (IsSimName(device)) {
    return !DeviceNameProblem(device);
  }
  return QtDeviceFileExists(device);
}

}  // namespace kv
