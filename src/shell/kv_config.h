#pragma once

#include <string>
#include <vector>

#include "base/settings.h"

namespace kv {

// The two service switches that KV.CFG keeps in the main window's menu rather than in Settings:
// the Tools menu (line EDT) and its Modem entry (line \M\). Only LoadSettings switches them on.
struct ServiceSwitches {
  bool tools = false;
  bool modem = false;
};

inline constexpr const char* kConfigFileName = "KV.CFG";

// Defaults, then KV.CFG if it can be read. Silent on every failure: what was read stays.
void LoadSettings(Settings& settings, ServiceSwitches& switches,
                  const std::string& path = kConfigFileName);

// Writes KV.CFG anew. The file is written beside the old one and renamed over it, so a failed
// save leaves the previous KV.CFG whole. Silent on every failure.
void SaveSettings(const Settings& settings, const ServiceSwitches& switches,
                  const std::string& path = kConfigFileName);

// The items of a KV.CFG text: comma-separated, one line ends an item too, and an item in double
// quotes is taken without them (commas inside belong to it). Blanks around an unquoted item are
// dropped.
std::vector<std::string> SplitConfigItems(const std::string& text);

// Applies one item to the record as the keys \C\, \B\, \P\, \Q\, \Z\, \M\, EDT say.
void ApplyConfigItem(const std::string& item, Settings& settings, ServiceSwitches& switches);

// The text SaveSettings writes: the lines in key order, each ended by CR LF.
std::string ConfigText(const Settings& settings, const ServiceSwitches& switches);

}  // namespace kv
