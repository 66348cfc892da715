#pragma once

#include <string>

namespace kv {

// The run-wide record. Windows read and assign the fields directly; KV.CFG fills it at start and
// keeps it at close (shell/kv_config). All texts are 8-bit byte strings as KV.CFG holds them.
struct Settings {
  std::string ComPort = "1";
  std::string BaudRate = "9600";
  std::string Parity = "O";
  bool Connected = false;
  std::string DeviceIdent;
  bool ModemSwitch = false;
  std::string PackerSource;
  std::string PackerTarget;
  std::string ChooserFilter;
  std::string ChooserPath;
  std::string ChooserDrive;
  std::string ChooserFolder;
};

}  // namespace kv
