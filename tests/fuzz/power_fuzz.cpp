// The KV III power status reply, any bytes: decoded as the power monitor decodes it (the reply
// without its first character), with the six texts of the window.
//
// A reply of 24 characters or more decodes; each field is the hex digits up to the first other
// character, as 16 bits; the texts are the field values as the window shows them. The text
// helpers are also given the input's first bytes as any 32-bit value: a percent text is the
// magnitude in tenths with its "%", a volt text the magnitude in thousandths with its "V", a
// temperature the value less 100 with its sign and "°C".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "power/power_status.h"

namespace {

using kv::fuzz::Require;

// The field as four characters read independently of the decoder: hex digits (either case)
// from the start up to the first other character.
std::int16_t FieldValue(std::string_view four) {
  unsigned value = 0;
  for (const char c : four) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    }
    if (digit < 0) {
      break;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The magnitude a text's digits and its decimal point give, scaled by 10^decimals; nullopt when
// the text is not digits, one point with that many digits after it, and the unit.
std::optional<std::int64_t> Scaled(std::string_view text, std::size_t decimals,
                                   std::string_view unit) {
  if (text.size() < unit.size() + decimals + 2 || text.substr(text.size() - unit.size()) != unit) {
    return std::nullopt;
  }
  text.remove_suffix(unit.size());
  if (text[text.size() - decimals - 1] != '.') {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == text.size() - decimals - 1) {
      continue;
    }
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

void CheckTexts(std::int32_t v) {
  const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : v;
  Require(Scaled(kv::PercentText(v), 1, "%") == magnitude, "a percent text is not its value");
  Require(Scaled(kv::VoltText(v), 3, "V") == magnitude, "a volt text is not its value");
  const std::string temperature = kv::TemperatureText(v);
  const std::int64_t t = std::int64_t{v} - 100;
  Require(temperature.size() > 3 && temperature[0] == (t < 0 ? '-' : ' ') &&
              temperature.substr(temperature.size() - 3) == "°C" &&
              temperature.substr(1, temperature.size() - 4) == std::to_string(t < 0 ? -t : t),
          "a temperature text is not its value");
  Require(!kv::ChargeStateText(v).empty(), "a state without its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4) {
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      raw = raw << 8 | data[i];
    }
    CheckTexts(static_cast<std::int32_t>(raw));
  }
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string_view text = std::string_view(reply).substr(reply.empty() ? 0 : 1);
  const auto status = kv::DecodePowerStatus(text);
  Require(status.has_value() == (text.size() >= 24), "decoded or refused at the wrong length");
  if (!status) {
    return 0;
  }
  const kv::PowerFields& f = status->fields;
  const std::int16_t in_order[] = {f.charge,          f.capacity,    f.supply_voltage,
                                   f.battery_voltage, f.temperature, f.state};
  for (std::size_t i = 0; i < 6; ++i) {
    Require(in_order[i] == FieldValue(text.substr(4 * i, 4)), "a field not read as its digits");
  }
  Require(status->BatteryCapacity == kv::PercentText(f.charge) &&
              status->BatteryCheckCapacity == kv::PercentText(f.capacity) &&
              status->OperationVoltage == kv::VoltText(f.supply_voltage) &&
              status->BatteryVoltage == kv::VoltText(f.battery_voltage) &&
              status->Temperature == kv::TemperatureText(f.temperature) &&
              status->ChargeControllerState == kv::ChargeStateText(f.state) &&
              status->StateCode == f.state,
          "a text is not its field's");
  Require(status->BatteryCapacity.back() == '%' && status->OperationVoltage.back() == 'V',
          "a text without its unit");
  Require(status->Temperature.find("°C") != std::string::npos, "temperature without °C");
  return 0;
}
