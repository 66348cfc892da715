#include "link/traffic_log.h"

#include "base/bytes.h"

namespace kv {

TrafficLog::TrafficLog(TextBox& datanz, Ui& ui, Peer peer)
    : datanz_(datanz), ui_(ui), peer_(peer) {}

std::string_view TrafficLog::SentText(Peer peer) {
  return peer == Peer::kModem ? "PC -> Modem" : "PC -> KV";
}

std::string_view TrafficLog::ReceivedText(Peer peer) {
  return peer == Peer::kModem ? "PC <- Modem" : "PC <- KV";
}

std::string TrafficLog::EntryLine(std::string_view entry, Peer peer) {
  const bool sent = !entry.empty() && entry.front() == 'T';
  std::string_view unit = entry.empty() ? entry : entry.substr(1);
  // Only a final CR is shown as a mark; one inside the unit breaks the line in the view.
  const bool final_cr = !unit.empty() && unit.back() == kCR;
  if (final_cr) {
    unit.remove_suffix(1);
  }
  std::string line(sent ? SentText(peer) : ReceivedText(peer));
  line += "  ";
  line += Cp1252ToUtf8(unit);
  if (final_cr) {
    line += "<CR>";
  }
  return line;
}

void TrafficLog::AppendEntry(std::string_view entry) {
  if (!datanz_.text.empty()) {
    datanz_.text += kCRLF;
  }
  datanz_.text += EntryLine(entry, peer_);
  if (datanz_.text.size() > kTrafficLogLimit) {
    // The oldest lines go, whole: the cut comes after a line break.
    std::size_t line = datanz_.text.find(kCRLF, datanz_.text.size() - kTrafficLogKeep);
    if (line == std::string::npos) {
      line = datanz_.text.rfind(kCRLF);  // a newest line longer than the rest: it alone stays
    }
    if (line != std::string::npos) {
      datanz_.text.erase(0, line + kCRLF.size());
    }
  }
  datanz_.caret = CharacterCount(datanz_.text);
  ui_.Pump();
}

void TrafficLog::Clear() {
  datanz_.text.clear();
  datanz_.caret = 0;
}

}  // namespace kv
