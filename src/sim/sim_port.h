#pragma once
// The in-process serial port to a simulated Kelvane, and the process-wide set of simulated
// devices by name.
//
// The device outlives the port: every dialogue exchange opens and closes its port, the update
// procedures reopen it with other line settings, and a device must remember its state (steps of
// the fault script, mode) across all of that. So a "sim:" name always leads to the same device
// in the registry, made from the name the first time it is asked for (see sim_config.h for the
// name syntax). The name as written is the key: two spellings are two devices.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "link/comm_control.h"
#include "link/line_settings.h"
#include "sim/sim_device.h"

namespace kv {

// A port control attached to one simulated device. Like a real port: settings and port number
// are kept while closed, settings take effect at once when open, writes and reads on a closed
// port throw PortError, a second port open on the same device is busy.
class SimPort final : public CommControl {
 public:
  SimPort(SimPeer& device, Clock& clock);
  ~SimPort() override;
  SimPort(const SimPort&) = delete;
  SimPort& operator=(const SimPort&) = delete;

  void SetSettings(std::string_view settings) override;
  void SetCommPort(int port) override;
  bool IsOpen() const override { return open_; }
  void Open() override;
  void Close() override;
  void Write(std::string_view bytes) override;
  Bytes ReadAll() override;
  void SetDtr(bool on) override;
  std::optional<double> NextArrival() const override;

  const std::string& settings() const { return settings_; }
  bool dtr() const { return dtr_; }

 private:
  void RequireLine();

  SimPeer& device_;
  Clock& clock_;
  std::string settings_ = "9600,n,8,1";
  LineSettings line_{9600, 'N', 8, 1};
  int port_ = 1;
  bool dtr_ = false;
  bool open_ = false;
};

// Simulated devices by name. Devices live as long as the registry; tests make their own, the
// programs use Global().
class SimRegistry {
 public:
  // The device for a "sim:" name, made on first use. Throws PortError for a malformed name.
  SimDevice& DeviceFor(const std::string& name);
  // Puts a device of one's own under a name, replacing an earlier one; throws PortError while
  // a port is attached to that one.
  SimDevice& Add(const std::string& name, SimConfig config);
  // The peer for a "sim:" name: a device as DeviceFor makes it, or for "sim:replay?file=FILE"
  // (see sim_replay.h) the replay of that trace, made on first use. Throws PortError for a
  // malformed name or an unreadable trace.
  SimPeer& PeerFor(const std::string& name);
  // Forgets every device.
  void Clear() {
    devices_.clear();
    replays_.clear();
  }

  static SimRegistry& Global();

 private:
  std::map<std::string, std::unique_ptr<SimDevice>> devices_;
  std::map<std::string, std::unique_ptr<SimPeer>> replays_;
};

// A closed port to the device of a "sim:" name in the registry. Throws PortError for a
// malformed name.
std::unique_ptr<CommControl> OpenSimPort(const std::string& name, Clock& clock,
                                         SimRegistry& registry = SimRegistry::Global());

}  // namespace kv
