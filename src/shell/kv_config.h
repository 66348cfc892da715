#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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
// A real KV.CFG holds seven short lines; a larger file is none and is not read.
inline constexpr std::size_t kMaxConfigFileSize = 1024 * 1024;

// Defaults, then KV.CFG if it can be read whole. Silent on every failure: a file that cannot be
// read (or is larger than kMaxConfigFileSize) leaves the defaults.
void LoadSettings(Settings& settings, ServiceSwitches& switches,
                  const std::string& path = kConfigFileName);

// Writes KV.CFG anew through WriteFileAtomically, so a failed save leaves the previous KV.CFG
// whole (a link stays a link, a read-only KV.CFG stays unchanged). Silent on every failure.
void SaveSettings(const Settings& settings, const ServiceSwitches& switches,
                  const std::string& path = kConfigFileName);

// The items of a KV.CFG text: comma-separated, one line ends an item too, and an item in double
// quotes is taken without them (commas inside belong to it). Blanks around an unquoted item are
// dropped.
std::vector<std::string> SplitConfigItems(const std::string& text);

// The same items handed over one at a time, so that a file of many items is never held as a list.
void ForEachConfigItem(std::string_view text, const std::function<void(std::string_view)>& take);

// Applies one item to the record as the keys \C\, \B\, \P\, \Q\, \Z\, \M\, EDT say.
void ApplyConfigItem(std::string_view item, Settings& settings, ServiceSwitches& switches);

// The text SaveSettings writes: the lines in key order, each ended by CR LF.
std::string ConfigText(const Settings& settings, const ServiceSwitches& switches);

}  // namespace kv
