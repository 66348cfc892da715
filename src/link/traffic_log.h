#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/controls.h"
#include "base/ui.h"

namespace kv {

// Who is at the other end of the line; it decides the direction texts of the log and the variant
// of the dialogue.
enum class Peer { kKelvane, kModem };

// The traffic box `datanz`: one line per unit that went over the line. An entry starts with its
// direction mark ("T" sent by the PC, anything else received) followed by the unit's bytes.
//
// A box that is never cleared (the cyclic query runs for days) keeps its newest lines only: once
// its text passes kTrafficLogLimit bytes, the oldest whole lines go until kTrafficLogKeep bytes
// are left. So the box holds what a person can scroll through, the memory stays bounded, and a
// view that appends only what is new fills itself again only at each of these rare cuts.
inline constexpr std::size_t kTrafficLogLimit = 64 * 1024;
inline constexpr std::size_t kTrafficLogKeep = 32 * 1024;

class TrafficLog {
 public:
  TrafficLog(TextBox& datanz, Ui& ui, Peer peer = Peer::kKelvane);

  // Appends the entry's line, moves the caret to the end and lets the line show at once.
  void AppendEntry(std::string_view entry);
  void Clear();

  // The line an entry gives, without the line break before it (UTF-8).
  static std::string EntryLine(std::string_view entry, Peer peer);
  static std::string_view SentText(Peer peer);
  static std::string_view ReceivedText(Peer peer);

 private:
  TextBox& datanz_;
  Ui& ui_;
  Peer peer_;
};

}  // namespace kv
