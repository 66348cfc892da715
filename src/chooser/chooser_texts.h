#pragma once
// The texts the file chooser shows in its message boxes (UTF-8). Control captions stay with their
// controls.

#include <string_view>

namespace kv::chooser_texts {

inline constexpr std::string_view kDriveNotReady = "Gerät nicht verfügbar";

}  // namespace kv::chooser_texts
