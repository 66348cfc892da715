#pragma once
// The PC's end of a simulated line for the tests: a port on a device and virtual time.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/line_settings.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"

namespace kv::test {

struct Arrival {
  double time;
  Bytes bytes;
};

class SimLine {
 public:
  explicit SimLine(SimConfig config) : device(std::move(config)), port(device, clock) {}

  // Opens the port on a dialogue line such as "4800,E,7,1".
  void Open(std::string_view settings) {
    port.SetSettings(settings);
    port.Open();
  }

  // Reads every `step` seconds for `seconds`; returns what came, with the time of each read
  // that delivered something.
  std::vector<Arrival> Listen(double seconds, double step = 0.0001) {
    std::vector<Arrival> out;
    const double end = clock.Now() + seconds;
    while (clock.Now() < end) {
      clock.Advance(step);
      Bytes got = port.ReadAll();
      if (!got.empty()) {
        out.push_back({clock.Now(), std::move(got)});
      }
    }
    return out;
  }

  // Sends, then collects for a second: everything the device answered.
  Bytes Talk(std::string_view bytes, double seconds = 1.0) {
    port.Write(bytes);
    Bytes all;
    for (const Arrival& a : Listen(seconds, 0.001)) {
      all += a.bytes;
    }
    return all;
  }

  FakeClock clock;
  SimDevice device;
  SimPort port;
};

inline SimConfig DeviceOn(int baud, char parity, SimModel model = SimModel::kKv3) {
  SimConfig config;
  config.model = model;
  config.line = LineSettings{baud, parity, 7, 1};
  return config;
}

inline SimConfig WithFaults(const std::string& name) {
  std::string error;
  auto config = ParseSimName(name, true, &error);
  if (!config) {
    throw std::runtime_error("bad sim name " + name + ": " + error);
  }
  return *config;
}

}  // namespace kv::test
