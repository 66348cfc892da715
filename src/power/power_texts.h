#pragma once
// The texts the power monitor shows in its message boxes (UTF-8). Control captions stay with
// their controls; the status fields' texts are built in power_status.h.

#include <string>
#include <string_view>

namespace kv::power_texts {

inline constexpr std::string_view kPresetRange =
    "Akkuladung simulieren: die Zahl liegt außerhalb des Bereichs von -32768 bis 32767 "
    "und wird nicht übernommen!";
inline std::string LogOpenFailed(const std::string& log_path) {
  return log_path + " lässt sich nicht öffnen: Überwachung nicht gestartet!";
}
// The log opened, but its run header could not be written.
inline std::string LogHeaderFailed(const std::string& log_path) {
  return log_path + " lässt sich nicht schreiben: Überwachung nicht gestartet!";
}
inline std::string LogWriteFailed(const std::string& log_path) {
  return log_path + " lässt sich nicht schreiben: Überwachung beendet!";
}

}  // namespace kv::power_texts
