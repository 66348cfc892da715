// The KV III power status reply, any bytes: decoded as the power monitor decodes it (the reply
// without its first character), with the six texts of the window.
//
// A reply of 24 characters or more decodes; each field is the hex digits up to the first other
// character, as 16 bits; the texts are the field values as the window shows them, and a text of
// the same value is the same text.

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
