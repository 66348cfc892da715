// kvtool trace show: a line trace for a person to read, or its figures with --summary.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/trace_format.h"
#include "kvtool/commands.h"
#include "link/line_settings.h"
#include "link/traffic_log.h"

namespace kv {
namespace {

// The width is a minimum, padded with blanks on the left, and 0 means no padding: Fixed(1.5, 6,
// 12) gives four blanks and "1.500000".
std::string Fixed(double value, int decimals = 6, int width = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// The bytes as characters, as the traffic log shows them (code page 1252), with every CR as
// "<CR>" and other control bytes as "." so that an event stays one line.
std::string Characters(std::string_view bytes) {
  std::string out;
  // Collects neighbouring printable bytes so that they are converted together. It must be flushed
  // before each placeholder, or the characters would change their order: "AB", CR, 0x02, "C"
  // becomes "AB<CR>.C".
  Bytes run;
  const auto flush = [&] {
    out += Cp1252ToUtf8(run);
    run.clear();
  };
  for (const char c : bytes) {
    if (c == kCR) {
      flush();
      out += "<CR>";
    } else if (Byte(c) < 0x20 || Byte(c) == 0x7F) {
      flush();
      out += '.';
    } else {
      run += c;
    }
  }
  // Without this last flush, text after the final control byte would be lost.
  flush();
  return out;
}

// The time is padded to 12 places so the columns line up; the gap is the caller's distance to the
// event before. Only sent and received bytes get the hex and character columns, other events their
// word and any text.
std::string ShowLine(const TraceEvent& event, double gap) {
  std::string line = Fixed(event.time, 6, 12) + "  +" + Fixed(gap) + "  ";
  if (event.kind == TraceKind::kTx || event.kind == TraceKind::kRx) {
    line += std::string(event.kind == TraceKind::kTx ? TrafficLog::SentText(Peer::kKelvane)
                                                     : TrafficLog::ReceivedText(Peer::kKelvane));
    line += "  " + HexBytes(event.bytes) + "  " + Characters(event.bytes);
  } else {
    line += std::string(TraceKindWord(event.kind));
    if (!event.text.empty()) {
      line += " " + event.text;
    }
  }
  return line;
}

// The time one character takes on a line: start bit, data bits, parity bit, stop bits.
double CharacterSeconds(const LineSettings& line) {
  // With 8 data bits, no parity and 1 stop bit this is 10 bits, so a character at 9600 baud takes
  // about 1.04 ms. Any parity other than 'N' adds one bit.
  const int bits = 1 + line.data_bits + (line.parity == 'N' ? 0 : 1) + line.stop_bits;
  return static_cast<double>(bits) / static_cast<double>(line.baud);
}

// Gathers all figures in one walk over the events, carrying along the current line setting,
// whether the port is open, the start of the current stay on the update line and the last
// unanswered write. Printing starts only after the walk.
void PrintSummary(std::ostream& out, const Trace& trace) {
  struct Traffic {
    std::size_t sent = 0;
    std::size_t received = 0;
  };
  std::vector<std::pair<std::string, Traffic>> per_line;  // in the order the lines came
  std::string line;
  bool open = false;
  double update_time = 0.0;
  std::size_t update_bytes = 0;
  std::optional<double> on_update_since;
  struct Wait {
    double seconds;
    std::size_t event;  // the write, 0-based
  };
  std::vector<Wait> waits;
  std::optional<std::size_t> last_write;
  // Adds the running stay on the update line to the total and clears its start. With no stay
  // running it does nothing, so it can be called at any event.
  const auto leave_update = [&](double time) {
    if (on_update_since) {
      update_time += time - *on_update_since;
      on_update_since.reset();
    }
  };
  for (std::size_t i = 0; i < trace.events.size(); ++i) {
    const TraceEvent& e = trace.events[i];
    switch (e.kind) {
      case TraceKind::kOpen:
        open = true;
        break;
      case TraceKind::kLine:
        // The old stay is closed before the setting changes. Setting the update line again
        // therefore begins a new stay at the same moment, and no time is lost or counted twice.
        leave_update(e.time);
        line = e.text;
        if (open && line == kUpdateLineSettings) {
          on_update_since = e.time;
        }
        break;
      case TraceKind::kClose:
      case TraceKind::kCut:
        open = false;
        leave_update(e.time);
        // A write left unanswered at the close is forgotten; otherwise the first bytes after
        // reopening would count as its answer.
        last_write.reset();
        break;
      case TraceKind::kTx:
      case TraceKind::kRx: {
        auto it = std::find_if(per_line.begin(), per_line.end(),
                               [&](const auto& entry) { return entry.first == line; });
        if (it == per_line.end()) {
          per_line.push_back({line, {}});
          // push_back may move the vector's elements, so the iterator is taken anew.
          it = per_line.end() - 1;
        }
        (e.kind == TraceKind::kTx ? it->second.sent : it->second.received) += e.bytes.size();
        if (on_update_since) {
          update_bytes += e.bytes.size();
        }
        if (e.kind == TraceKind::kTx) {
          // A later write replaces an earlier one, and the first bytes received use it up. Writes
          // at 1.0 and 1.2 s with receptions at 1.5 and 1.6 s give one wait of 0.3 s.
          last_write = i;
        } else if (last_write) {
          waits.push_back({e.time - trace.events[*last_write].time, *last_write});
          last_write.reset();
        }
        break;
      }
      case TraceKind::kDtr:
      case TraceKind::kError:
        break;
    }
  }
  if (!trace.events.empty()) {
    // A trace can end while the update line is still set; that stay is counted up to the last
    // event.
    leave_update(trace.events.back().time);
  }

  out << "Bytes je Leitungseinstellung:\n";
  for (const auto& [settings, traffic] : per_line) {
    out << "  " << settings << ":  PC -> KV " << traffic.sent << ",  PC <- KV " << traffic.received
        << "\n";
  }
  const std::optional<LineSettings> update = ParseLineSettings(kUpdateLineSettings);
  // The time the bytes of both directions would need back to back. With 10-bit characters at 9600
  // baud, 960 bytes need 1.000 s; if 2 s were spent on the line, the ratio is 2.00.
  const double bound = static_cast<double>(update_bytes) * CharacterSeconds(*update);
  out << "Update-Leitung " << kUpdateLineSettings << ": " << Fixed(update_time, 3) << " s, "
      << update_bytes << " Bytes, Leitungszeit " << Fixed(bound, 3) << " s";
  // Zero when no bytes passed on the update line; the ratio would divide by it.
  if (bound > 0.0) {
    out << " (Verhältnis " << Fixed(update_time / bound, 2) << ")";
  }
  out << "\n";
  // Stable, so equal waits stay in the order of the trace.
  std::stable_sort(waits.begin(), waits.end(),
                   [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
  out << "Längste Wartezeiten auf eine Antwort:\n";
  for (std::size_t i = 0; i < waits.size() && i < 5; ++i) {
    const TraceEvent& write = trace.events[waits[i].event];
    // Events are stored from 0 but shown from 1, so index 4 appears as 5. At most eight bytes of
    // the write are shown, with a mark when there are more.
    out << "  " << Fixed(waits[i].seconds) << " s nach Ereignis " << waits[i].event + 1 << " ("
        << Fixed(write.time, 3) << " s): tx " << HexBytes(write.bytes.substr(0, 8))
        << (write.bytes.size() > 8 ? " \xE2\x80\xA6" : "") << "\n";
  }
}

}  // namespace

int RunTrace(Tool& tool, const CommandArgs& args) {
  if (args.positionals.size() != 2 || args.positionals[0] != "show") {
    return UsageError(tool);
  }
  const std::string& name = args.positionals[1];
  Bytes text;
  try {
    text = ReadFileBytes(tool.Path(name), kMaxTraceFileSize);
  } catch (const FileError& e) {
    tool.err << "kvtool trace: " << e.what() << "\n";
    return kExitFailure;
  }
  std::string why;
  const std::optional<Trace> trace = ParseTrace(text, &why);
  if (!trace) {
    tool.err << "kvtool trace: " << name << ": " << why << "\n";
    return kExitFailure;
  }
  if (args.Flag("summary")) {
    PrintSummary(tool.out, *trace);
    return kExitOk;
  }
  tool.out << trace->header << "\n";
  // Starting from zero makes the first gap equal to the first event's own time: events at 0.5 and
  // 0.75 s show +0.5 and +0.25.
  double previous = 0.0;
  for (const TraceEvent& event : trace->events) {
    tool.out << ShowLine(event, event.time - previous) << "\n";
    previous = event.time;
  }
  return kExitOk;
}

}  // namespace kv
