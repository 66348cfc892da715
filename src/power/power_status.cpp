/*
 * Builds the bytes of a status request, turns the reply into numbers and display texts, and
 * decides whether a status is due for the log. DecodePowerStatus cuts the reply into fixed-width
 * fields, reads each through PowerField and passes the number to the text function for its unit.
 * No state is kept between calls: the level still waiting and the last logged time and state come
 * in as arguments.
 */
#include "power/power_status.h"

#include <cmath>
#include <cstdlib>

#include "base/number_text.h"
#include "base/timeouts.h"

namespace kv {
namespace {

// The decimal digits of the magnitude, without a sign.
// Wide enough for every 32-bit value and for the temperature's offset below the smallest one.
std::string Magnitude(std::int64_t value) {
  return std::to_string(value < 0 ? -value : value);
}

}  // namespace

PowerRequest BuildPowerRequest(std::int16_t PresetLevel) {
  PowerRequest request{Bytes(">"), PresetLevel};
  if (PresetLevel >= 0 && PresetLevel <= 100) {
    request.text += Char(static_cast<unsigned>(PresetLevel));
    // -1 lies outside 0..100, so passing it into the next request takes the other branch and the
    // level is not sent twice.
    request.PresetLevel = -1;
  } else {
    request.text += Char(kNoPresetLevel);
  }
  request.text += kCR;
  return request;
}

std::int16_t PowerField(std::string_view four) {
  unsigned value = 0;
  for (const char c : four.substr(0, 4)) {
    const int digit = HexDigitValue(c, HexLetters::kAnyCase);
    if (digit < 0) {
      break;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  // Four digits reach at most 65535, so the 16-bit step loses nothing; the signed one turns "FFFF"
  // into -1. With no leading digit the result is 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::optional<PowerStatus> DecodePowerStatus(std::string_view text) {
  // Six fields of four characters: past this check each substr below starts inside the text.
  // Characters after the 24th are ignored.
  if (text.size() < 24) {
    return std::nullopt;
  }
  PowerFields f;
  f.charge = PowerField(text.substr(0, 4));
  f.capacity = PowerField(text.substr(4, 4));
  f.supply_voltage = PowerField(text.substr(8, 4));
  f.battery_voltage = PowerField(text.substr(12, 4));
  f.temperature = PowerField(text.substr(16, 4));
  f.state = PowerField(text.substr(20, 4));
  PowerStatus status;
  status.BatteryCapacity = PercentText(f.charge);
  status.BatteryCheckCapacity = PercentText(f.capacity);
  status.OperationVoltage = VoltText(f.supply_voltage);
  status.BatteryVoltage = VoltText(f.battery_voltage);
  status.Temperature = TemperatureText(f.temperature);
  status.ChargeControllerState = ChargeStateText(f.state);
  status.StateCode = f.state;
  status.fields = f;
  return status;
}

std::string ChargeStateText(std::int32_t code) {
  switch (code) {
    case 1:
      return "Entladung";
    case 2:
      return "Ladung blockiert";
    case 3:
      return "Warten auf Temperatur";
    case 4:
      return "Initialladung";
    case 5:
      return "Schnellladung";
    case 6:
      return "Zeitgesteuerte Ladung";
    case 7:
      return "Überladung";
    case 8:
      return "Ladung beendet";
    case 9:
      return "Akkukontrolle";
    case 10:
      return "Ladung verhindert";
    default:
      return "???";
  }
}

std::string PercentText(std::int32_t tenths) {
  std::string d = Magnitude(tenths);
  // One digit needs a zero before the point: 5 becomes "05", then "0.5%".
  if (d.size() == 1) {
    d.insert(0, "0");
  }
  return d.substr(0, d.size() - 1) + "." + d.back() + "%";
}

std::string VoltText(std::int32_t millivolts) {
  std::string d = Magnitude(millivolts);
  // Pads to one digit before the point and three after: 50 becomes "0050", then "0.050V".
  if (d.size() < 4) {
    d.insert(0, 4 - d.size(), '0');
  }
  return d.substr(0, d.size() - 3) + "." + d.substr(d.size() - 3) + "V";
}

std::string TemperatureText(std::int32_t value) {
  const std::int64_t t = std::int64_t{value} - 100;
  return (t < 0 ? "-" : " ") + Magnitude(t) + "°C";
}

bool PowerLogDue(float LastLogTime, float now, std::optional<std::int32_t> LastLoggedState,
                 std::int32_t StateCode) {
  if (std::fabs(LastLogTime - now) >= static_cast<float>(timeouts::kPowerLogEvery)) {
    return true;
  }
  // With nothing logged yet, state 1 is due at once, while state 0 has to wait for the time test
  // above.
  return StateCode != LastLoggedState.value_or(0);
}

}  // namespace kv
