// KV.CFG and KVPORTS.CFG as they come from the working directory: any bytes.
//
// Input: the KV.CFG text, the separator, the KVPORTS.CFG text.
//
// KV.CFG: every item is applied; what the record then holds is written as SaveSettings writes it
// and read back, and each field that KV.CFG can carry (no comma or line end inside, no blank at
// its end) comes back as it was when all of them can. KVPORTS.CFG: every entry names a port from 1
// on and a device without blanks around it; the names of simulated devices are parsed as an opening
// would.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/settings.h"
#include "fuzz_input.h"
#include "link/port_map.h"
#include "shell/kv_config.h"
#include "sim/sim_config.h"

namespace {

using kv::fuzz::Require;

bool Carried(const std::string& value) {
  return value.find_first_of(",\r\n") == std::string::npos &&
         (value.empty() || (value.back() != ' ' && value.back() != '\t'));
}

void Apply(const std::string& text, kv::Settings& settings, kv::ServiceSwitches& switches) {
  settings = kv::Settings{};
  switches = kv::ServiceSwitches{};
  kv::ForEachConfigItem(
      text, [&](std::string_view item) { kv::ApplyConfigItem(item, settings, switches); });
}

void CheckConfig(const std::string& text) {
  kv::Settings settings;
  kv::ServiceSwitches switches;
  Apply(text, settings, switches);
  Require(kv::SplitConfigItems(text).size() <= text.size() + 1, "more items than bytes");
  Require(settings.ComPort.size() == 1 && settings.Parity.size() == 1,
          "port or parity is not one character");

  const std::string saved = kv::ConfigText(settings, switches);
  kv::Settings again;
  kv::ServiceSwitches switches_again;
  Apply(saved, again, switches_again);
  // A field holding a comma or a line end comes back as several items, which may set others.
  // SaveSettings writes the values as they are, without quotes.
  if (!Carried(settings.ComPort) || !Carried(settings.Parity) || !Carried(settings.BaudRate) ||
      !Carried(settings.PackerSource) || !Carried(settings.PackerTarget)) {
    return;
  }
  Require(again.ComPort == settings.ComPort, "ComPort not kept");
  Require(again.Parity == settings.Parity, "Parity not kept");
  Require(again.BaudRate == settings.BaudRate, "BaudRate not kept");
  Require(again.PackerSource == settings.PackerSource, "PackerSource not kept");
  Require(again.PackerTarget == settings.PackerTarget, "PackerTarget not kept");
  Require(again.ModemSwitch == settings.ModemSwitch && switches_again.modem == switches.modem &&
              switches_again.tools == switches.tools,
          "a switch not kept");
}

void CheckPorts(const std::string& text) {
  for (const auto& [port, device] : kv::PortMap::ParseConfig(text)) {
    Require(port >= 1, "port number below 1");
    Require(!device.empty() && device.front() != ' ' && device.back() != ' ',
            "device name with blanks around it");
    // A values file is read from disk; the fuzzer does not name files.
    if (!kv::IsSimName(device) || device.find("values=") != std::string::npos) {
      continue;
    }
    std::string error;
    const auto config = kv::ParseSimName(device, true, &error);
    Require(config.has_value() || !error.empty(), "a refused name without a reason");
    if (!config) {
      continue;
    }
    // Every number and text of a fault script is bounded.
    for (const kv::SimFault& fault : config->faults) {
      Require(fault.text.size() <= kv::kSimMaxText, "fault text over its bound");
      Require(fault.count >= 0 && fault.count <= kv::kSimMaxDelayMs, "fault count over its bound");
      for (const int step : fault.steps) {
        Require(step >= 1 && step <= kv::kSimMaxStep, "fault step out of range");
      }
    }
    Require(config->Identity().rfind(kv::DeviceType(config->model), 0) == 0,
            "identity without its device type");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = kv::fuzz::SplitParts(data, size, 2);
  CheckConfig(parts[0]);
  CheckPorts(parts[1]);
  return 0;
}
