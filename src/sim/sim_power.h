#pragma once
// The power supply of the simulated KV III: battery charge and capacity, the two voltages, the
// temperature and the charge controller's state. The values move on by one step at every status
// request, slowly, as a charging and discharging battery does.

#include <cstdint>

#include "base/bytes.h"

namespace kv {

class SimPower {
 public:
  // One status request later.
  void Step();
  // The PC asks the device to simulate a charge level of 0..100 percent.
  void TakeLevel(unsigned percent);
  // The six fields of the status reply, four upper-case hexadecimal digits each: charge and
  // capacity in tenths of a percent, supply and battery voltage in millivolts, temperature
  // plus 100 in degrees Celsius, state code.
  Bytes Fields() const;

  int state() const { return state_; }
  int charge() const { return static_cast<int>(charge_); }

 private:
  // A small deterministic noise in -spread..spread, so replays of a test see the same values.
  int Noise(int spread);
  void Enter(int state);

  double charge_ = 800.0;      // tenths of a percent
  double capacity_ = 950.0;    // tenths of a percent
  double temperature_ = 25.0;  // degrees Celsius
  int supply_noise_ = 0;       // millivolts
  int battery_noise_ = 0;      // millivolts
  int state_ = 5;              // fast charging
  int steps_in_state_ = 0;
  std::uint32_t seed_ = 0x2545F491U;
};

}  // namespace kv
