/*
 * Carries opening, writing and reading to a simulated peer at the clock's current time, and keeps
 * the peers by name so that their state outlasts a port. OpenSimPort looks the name up in the
 * registry and wraps the peer in a closed port; Open must succeed before Write or ReadAll. The
 * port holds only a reference, so the registry entry has to outlive it.
 */
#include "sim/sim_port.h"

#include "base/errors.h"
#include "sim/sim_replay.h"

namespace kv {

SimPort::SimPort(SimPeer& device, Clock& clock) : device_(device), clock_(clock) {}

SimPort::~SimPort() {
  Close();
}

void SimPort::SetSettings(std::string_view settings) {
  const auto line = ParseLineSettings(settings);
  if (!line) {
    throw PortError("Ungültige Leitungseinstellung: " + std::string(settings));
  }
  // Reached only once parsing has succeeded, so a rejected text leaves the old text and line in
  // force.
  settings_ = std::string(settings);
  line_ = *line;
}

void SimPort::SetCommPort(int port) {
  if (open_ && port != port_) {
    throw PortError("Port ist bereits geöffnet");
  }
  port_ = port;
}

void SimPort::Open() {
  if (open_) {
    return;
  }
  device_.Attach(clock_.Now());
  // Set after Attach: an opening that throws leaves the port closed, and the destructor then
  // detaches nothing.
  open_ = true;
}

void SimPort::Close() {
  if (open_) {
    open_ = false;
    device_.Detach(clock_.Now());
  }
}

void SimPort::RequireLine() {
  if (!open_) {
    throw PortError("Port ist nicht geöffnet");
  }
  if (device_.LineDown(clock_.Now())) {
    throw PortError(device_.LineDownText());
  }
}

void SimPort::Write(std::string_view bytes) {
  RequireLine();
  device_.Transmit(clock_.Now(), line_, bytes);
}

Bytes SimPort::ReadAll() {
  RequireLine();
  return device_.Collect(clock_.Now(), line_);
}

void SimPort::SetDtr(bool on) {
  dtr_ = on;
  if (open_) {
    device_.SetDtr(clock_.Now(), on);
  }
}

std::optional<double> SimPort::NextArrival() const {
  if (!open_) {
    return std::nullopt;
  }
  return device_.NextBurstTime();
}

SimDevice& SimRegistry::DeviceFor(const std::string& name) {
  if (const auto it = devices_.find(name); it != devices_.end()) {
    return *it->second;
  }
  std::string error;
  auto config = ParseSimName(name, true, &error);
  if (!config) {
    throw PortError("Simulierte Kelvane unbekannt: " + name + " (" + error + ")");
  }
  return Add(name, std::move(*config));
}

SimPeer& SimRegistry::PeerFor(const std::string& name) {
  if (!IsReplayName(name)) {
    return DeviceFor(name);
  }
  if (const auto it = replays_.find(name); it != replays_.end()) {
    return *it->second;
  }
  auto replay = OpenReplay(name);
  // Taken before the move; the map takes over the pointer while the object stays in place, so the
  // reference holds.
  SimPeer& out = *replay;
  replays_[name] = std::move(replay);
  return out;
}

SimDevice& SimRegistry::Add(const std::string& name, SimConfig config) {
  // Replacing destroys the earlier device, so a closed port still referring to it must not be
  // opened again.
  if (const auto it = devices_.find(name); it != devices_.end() && it->second->attached()) {
    throw PortError("Simulierte Kelvane ist belegt: " + name);
  }
  auto device = std::make_unique<SimDevice>(std::move(config));
  SimDevice& out = *device;
  devices_[name] = std::move(device);
  return out;
}

SimRegistry& SimRegistry::Global() {
  static SimRegistry registry;
  return registry;
}

std::unique_ptr<CommControl> OpenSimPort(const std::string& name, Clock& clock,
                                         SimRegistry& registry) {
  return std::make_unique<SimPort>(registry.PeerFor(name), clock);
}

}  // namespace kv
