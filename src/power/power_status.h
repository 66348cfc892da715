#pragma once
// The KV III power status: the request that asks for it, the decoding of its reply into the six
// display texts, and the decision when a status goes into the power log.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kv {

// The six fields of a reply, as 16-bit two's-complement numbers, in reply order.
struct PowerFields {
  std::int16_t charge = 0;           // battery charge, tenths of a percent
  std::int16_t capacity = 0;         // battery capacity, tenths of a percent
  std::int16_t supply_voltage = 0;   // supply unit voltage, millivolts
  std::int16_t battery_voltage = 0;  // battery voltage, millivolts
  std::int16_t temperature = 0;      // degrees Celsius plus 100
  std::int16_t state = 0;            // charge-controller state code
};

// One decoded reply: the texts the six boxes show (UTF-8) and the state code.
struct PowerStatus {
  std::string BatteryCapacity;
  std::string BatteryCheckCapacity;
  std::string OperationVoltage;
  std::string BatteryVoltage;
  std::string Temperature;
  std::string ChargeControllerState;
  std::int32_t StateCode = 0;
  PowerFields fields;  // the numbers behind the texts (the chart plots them)
};

// The level byte when no level is to be simulated.
inline constexpr unsigned kNoPresetLevel = 255;

struct PowerRequest {
  Bytes text;                // ">", the level byte, CR
  std::int16_t PresetLevel;  // the level still waiting after this request
};

// A level of 0..100 goes out once and is then used up; any other value sends 255 and stays.
PowerRequest BuildPowerRequest(std::int16_t PresetLevel);

// The reply without its first character; nullopt when it holds fewer than 24 characters.
std::optional<PowerStatus> DecodePowerStatus(std::string_view text);

// One four-character field: hexadecimal digits up to the first other character, as 16 bits.
std::int16_t PowerField(std::string_view four);

std::string ChargeStateText(std::int32_t code);
std::string PercentText(std::int32_t tenths);     // 975 -> "97.5%"
std::string VoltText(std::int32_t millivolts);    // 12000 -> "12.000V"
std::string TemperatureText(std::int32_t value);  // 125 -> " 25°C", 95 -> "-5°C"

// A status is logged when its time of day lies at least 59.5 s from the last line's, in single
// precision and either way round (so midnight counts as due), or when its state differs from the
// last logged one (none logged yet compares as 0).
bool PowerLogDue(float LastLogTime, float now, std::optional<std::int32_t> LastLoggedState,
                 std::int32_t StateCode);

}  // namespace kv
