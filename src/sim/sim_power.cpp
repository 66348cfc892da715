// The power status request of dialogue mode: ">", the level byte, CR, exactly three characters
// (a level of 13 is itself a CR), answered with one leading character, six 4-digit hexadecimal
// fields and CR.
#include "sim/sim_power.h"

#include <algorithm>
#include <cmath>

#include "sim/sim_device.h"

namespace kv {
namespace {

// Charge controller states the simulated battery goes through.
constexpr int kDischarging = 1;
constexpr int kWaitingForTemperature = 3;
constexpr int kInitialCharge = 4;
constexpr int kFastCharge = 5;
constexpr int kTopOff = 7;
constexpr int kChargeDone = 8;

void AppendHex(Bytes& out, int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto bits = static_cast<std::uint16_t>(value);
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(bits >> shift) & 0xF];
  }
}

}  // namespace

int SimPower::Noise(int spread) {
  seed_ = seed_ * 1664525U + 1013904223U;
  const auto range = static_cast<std::uint32_t>(2 * spread + 1);
  return static_cast<int>((seed_ >> 16) % range) - spread;
}

void SimPower::Enter(int state) {
  state_ = state;
  steps_in_state_ = 0;
}

void SimPower::Step() {
  ++steps_in_state_;
  switch (state_) {
    case kInitialCharge:
      charge_ += 0.5;
      if (steps_in_state_ >= 10) {
        Enter(kFastCharge);
      }
      break;
    case kFastCharge:
      charge_ += 2.0;
      temperature_ = std::min(40.0, temperature_ + 0.1);
      if (temperature_ >= 40.0) {
        Enter(kWaitingForTemperature);
      } else if (charge_ >= 1000.0) {
        charge_ = 1000.0;
        Enter(kTopOff);
      }
      break;
    case kWaitingForTemperature:
      temperature_ -= 0.2;
      if (temperature_ <= 32.0) {
        Enter(kFastCharge);
      }
      break;
    case kTopOff:
      if (steps_in_state_ >= 20) {
        Enter(kChargeDone);
      }
      break;
    case kChargeDone:
      if (steps_in_state_ >= 30) {
        Enter(kDischarging);
        capacity_ = std::max(800.0, capacity_ - 1.0);  // each cycle wears the battery a little
      }
      break;
    case kDischarging:
    default:
      charge_ -= 1.0;
      if (charge_ <= 700.0) {
        Enter(kInitialCharge);
      }
      break;
  }
  if (state_ != kFastCharge && state_ != kWaitingForTemperature) {
    temperature_ += (25.0 - temperature_) * 0.05;
  }
  charge_ = std::clamp(charge_, 0.0, 1000.0);
  supply_noise_ = Noise(40);
  battery_noise_ = Noise(5);
}

void SimPower::TakeLevel(unsigned percent) {
  charge_ = 10.0 * static_cast<double>(std::min(percent, 100U));
}

Bytes SimPower::Fields() const {
  const bool charging = state_ != kDischarging;
  const int charge = static_cast<int>(std::lround(charge_));
  // A 6 V pack: 6.0 V empty, 7.2 V full, a little higher while the charger pushes.
  const int battery = 6000 + charge * 6 / 5 + (charging ? 100 : 0) + battery_noise_;
  Bytes out;
  AppendHex(out, charge);
  AppendHex(out, static_cast<int>(std::lround(capacity_)));
  AppendHex(out, 12000 + supply_noise_);
  AppendHex(out, battery);
  AppendHex(out, static_cast<int>(std::lround(temperature_)) + 100);
  AppendHex(out, state_);
  return out;
}

SimDevice::Reply SimDevice::HandlePowerStatus(double /*time*/, const Bytes& request) {
  if (config_.model != SimModel::kKv3) {
    return {{0.0, Refusal()}};
  }
  unsigned level = Byte(request[1]);
  // A 7-bit line carries only the low seven bits of the level byte (255 arrives as 127).
  if (CurrentLine().data_bits == 7) {
    level &= 0x7FU;
  }
  power_.Step();
  if (level <= 100) {
    power_.TakeLevel(level);
  }
  return {{0.0, ">" + power_.Fields() + kCR}};
}

}  // namespace kv
