/*
 * Plays a recorded line trace back to the PC, checking what the PC sends byte by byte against it.
 * One cursor, next_, walks the events: Advance plays everything up to the next recorded write, and
 * Receive matches incoming bytes against that write and calls Advance again once it is complete.
 * Device bytes wait in a queue with due times until Collect fetches them; port errors become
 * either a pending drop or a failure of a coming Attach. The first mismatch goes through Differ,
 * which silences the replay for good. The name functions at the end turn a "sim:replay" name into
 * such a device.
 */
#include "sim/sim_replay.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "base/errors.h"
#include "base/file_io.h"

namespace kv {
namespace {

constexpr std::string_view kReplayPrefix = "sim:replay";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

// The bytes around the first difference at `at`: from the start, or a few before it in a long
// write, to one byte after it.
std::string Around(std::string_view bytes, std::size_t at) {
  // A difference at offset 12 of 20 bytes shows bytes 8 to 13 with an ellipsis on both sides; one
  // at offset 7 shows bytes 0 to 8.
  const std::size_t begin = at < 8 ? 0 : at - 4;
  const std::size_t end = std::min(bytes.size(), at + 2);
  std::string out;
  if (begin > 0) {
    out += std::string(kEllipsis) + " ";
  }
  out += HexBytes(bytes.substr(begin, end - begin));
  if (end < bytes.size()) {
    out += " " + std::string(kEllipsis);
  }
  return out;
}

std::string Seconds(double time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", time);
  return text;
}

struct ReplayName {
  std::string file;
  bool fast = false;
};

// Splits the part after "?" at each "&", so a file name cannot contain one. A repeated "file="
// overrides the earlier one, and a trailing "&" is accepted, but an empty option in the middle is
// refused as unknown. On failure `why` holds the reason.
std::optional<ReplayName> ParseReplayName(std::string_view name, std::string& why) {
  if (!IsReplayName(name)) {
    why = "kein sim:replay-Name";
    return std::nullopt;
  }
  std::string_view rest = name.substr(kReplayPrefix.size());
  if (rest.empty() || rest.front() != '?') {
    why = "sim:replay verlangt ?file=DATEI";
    return std::nullopt;
  }
  rest.remove_prefix(1);
  ReplayName out;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view option = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (option.rfind("file=", 0) == 0) {
      out.file = std::string(option.substr(5));
    } else if (option == "fast") {
      out.fast = true;
    } else {
      why = "unbekannte Angabe für sim:replay \"" + std::string(option) + "\"";
      return std::nullopt;
    }
  }
  if (out.file.empty()) {
    why = "sim:replay verlangt ?file=DATEI";
    return std::nullopt;
  }
  return out;
}

}  // namespace

ReplayDevice::ReplayDevice(Trace trace, bool fast, LineSight sight, Report report)
    : trace_(std::move(trace)), fast_(fast), sight_(sight), report_(std::move(report)) {}

Trace ReplayDevice::ReadTraceFile(const std::string& path) {
  Bytes text;
  try {
    text = ReadFileBytes(path, kMaxTraceFileSize);
  } catch (const FileError& e) {
    throw PortError(std::string("Aufzeichnung unlesbar: ") + e.what());
  }
  std::string why;
  std::optional<Trace> trace = ParseTrace(text, &why);
  if (!trace) {
    throw PortError("Aufzeichnung unlesbar: " + path + ": " + why);
  }
  return std::move(*trace);
}

// Only the first call counts. The anchor must be set before Advance, which computes due times from
// it.
void ReplayDevice::Start(double now) {
  if (started_) {
    return;
  }
  started_ = true;
  anchor_ = now;
  anchor_trace_ = 0.0;
  last_heard_ = now;
  Advance();
}

// Shifts trace time to replay time: with the last write finished at 5.0 s here and stamped 2.0 s
// in the trace, an event at 2.3 s is due at 5.3 s.
double ReplayDevice::DueOf(const TraceEvent& event) const {
  return fast_ ? anchor_ : anchor_ + (event.time - anchor_trace_);
}

// Stops on a recorded write without passing it, so afterwards next_ is either a write or the end
// of the trace. Receive relies on this when it indexes the awaited bytes.
void ReplayDevice::Advance() {
  const std::vector<TraceEvent>& events = trace_.events;
  while (next_ < events.size()) {
    const TraceEvent& event = events[next_];
    switch (event.kind) {
      case TraceKind::kTx:
        return;
      case TraceKind::kLine:
        if (const auto line = ParseLineSettings(event.text)) {
          line_ = *line;
        }
        // Stored 1-based, as reports number events, which leaves 0 free for "none yet".
        line_event_ = next_ + 1;
        break;
      case TraceKind::kOpen:
        trace_port_open_ = true;
        break;
      case TraceKind::kClose:
        trace_port_open_ = false;
        break;
      case TraceKind::kRx:
        output_.push_back({DueOf(event), event.bytes});
        break;
      case TraceKind::kError:
        if (trace_port_open_) {
          drop_at_ = DueOf(event);
          drop_text_ = event.text;
        } else {
          open_failures_.push_back(event.text);
        }
        break;
      case TraceKind::kDtr:
      case TraceKind::kCut:
        break;
    }
    ++next_;
  }
}

void ReplayDevice::Differ(std::size_t event, std::string expected, std::string got) {
  const std::vector<TraceEvent>& events = trace_.events;
  const bool past_end = event > events.size();
  // An event number beyond the trace stands for surplus bytes; the report then names the last
  // event with "nach" instead of "bei".
  const std::size_t shown = past_end ? events.size() : event;
  const double time = shown == 0 ? 0.0 : events[shown - 1].time;
  difference_ = std::string("Abweichung ") + (past_end ? "nach" : "bei") + " Ereignis " +
                std::to_string(shown) + " (" + Seconds(time) + " s): erwartet " + expected +
                ", erhalten " + got;
  // Answers already queued and a pending drop are discarded too, so nothing more reaches the PC
  // after the report.
  output_.clear();
  drop_at_.reset();
  if (report_) {
    report_(*difference_);
  }
}

// One run may complete a write and continue into the next, so the cursor, line settings and anchor
// can change between two bytes of the same call.
void ReplayDevice::Receive(double first, double step, const LineSettings& line,
                           std::string_view bytes) {
  if (difference_ || bytes.empty()) {
    return;
  }
  // The subtraction needs the empty check above, since an unsigned size of 0 would wrap.
  last_heard_ = first + step * static_cast<double>(bytes.size() - 1);
  const std::vector<TraceEvent>& events = trace_.events;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (next_ >= events.size()) {
      Differ(events.size() + 1, "nichts mehr", "tx " + Around(bytes.substr(i), 0));
      return;
    }
    const TraceEvent& awaited = events[next_];
    if (!SameLine(line, line_, sight_)) {
      // Blames the line event that set the expected settings, or the awaited write if the trace
      // has had no line event so far.
      const std::size_t at = line_event_ != 0 ? line_event_ : next_ + 1;
      Differ(at, "line " + FormatLineSettings(line_), "line " + FormatLineSettings(line));
      return;
    }
    if (bytes[i] != awaited.bytes[tx_done_]) {
      // The first tx_done_ bytes matched, so the recorded ones stand in for those received in
      // earlier calls.
      const Bytes got = awaited.bytes.substr(0, tx_done_) + Bytes(bytes.substr(i));
      Differ(next_ + 1, "tx " + Around(awaited.bytes, tx_done_), "tx " + Around(got, tx_done_));
      return;
    }
    if (++tx_done_ == awaited.bytes.size()) {
      // The write's last byte sets the anchor: with first 10.0, step 0.001 and i 4 it is 10.004.
      // This has to precede Advance, which times the following answers from it.
      anchor_ = first + step * static_cast<double>(i);
      anchor_trace_ = awaited.time;
      tx_done_ = 0;
      ++next_;
      Advance();
    }
  }
}

void ReplayDevice::Attach(double now) {
  // Starting first queues failures recorded ahead of the first write, so even the very first
  // opening can fail. Each attempt uses up one of them.
  Start(now);
  if (!open_failures_.empty()) {
    const std::string text = open_failures_.front();
    open_failures_.pop_front();
    throw PortError(text);
  }
  attached_ = true;
  // Reopening ends a drop that has already happened; one still in the future stays pending.
  if (drop_at_ && now >= *drop_at_) {
    drop_at_.reset();
  }
}

void ReplayDevice::Detach(double /*now*/) {
  attached_ = false;
}

void ReplayDevice::Transmit(double now, const LineSettings& line, std::string_view bytes) {
  Receive(now, 0.0, line, bytes);
}

void ReplayDevice::Hear(double time, const LineSettings& line, char byte) {
  Receive(time, 0.0, line, std::string_view(&byte, 1));
}

void ReplayDevice::HearRun(double first, double step, const LineSettings& line,
                           std::string_view bytes) {
  Receive(first, step, line, bytes);
}

Bytes ReplayDevice::Collect(double now, const LineSettings& /*line*/) {
  Bytes out;
  // Stops at the first entry not yet due, so bytes leave in trace order.
  while (!output_.empty() && output_.front().due <= now) {
    out += output_.front().bytes;
    output_.pop_front();
  }
  return out;
}

std::optional<double> ReplayDevice::NextBurstTime() const {
  // The drop is an arrival too: a PC waiting for an answer meets it when the trace's PC did.
  std::optional<double> next = drop_at_;
  if (!output_.empty() && (!next || output_.front().due < *next)) {
    next = output_.front().due;
  }
  return next;
}

// Stays true from the due time until a new Attach or a difference clears the drop.
bool ReplayDevice::LineDown(double now) const {
  return drop_at_ && now >= *drop_at_;
}

// A half-received write leaves next_ on it, so it counts as unfinished.
bool ReplayDevice::Finished() const {
  return !difference_ && next_ >= trace_.events.size() && output_.empty();
}

std::string ReplayDevice::Waiting() const {
  const std::vector<TraceEvent>& events = trace_.events;
  if (next_ >= events.size()) {
    return "Ende der Aufzeichnung";
  }
  const TraceEvent& event = events[next_];
  return "Ereignis " + std::to_string(next_ + 1) + " (" + Seconds(event.time) + " s): tx " +
         Around(event.bytes, tx_done_);
}

// The bare prefix counts as a replay name, so that parsing can report the missing file;
// "sim:replayx" does not.
bool IsReplayName(std::string_view name) {
  return name.substr(0, kReplayPrefix.size()) == kReplayPrefix &&
         (name.size() == kReplayPrefix.size() || name[kReplayPrefix.size()] == '?');
}

// Checks the spelling only; the trace file is not opened here.
std::optional<std::string> ReplayNameProblem(std::string_view name) {
  std::string why;
  if (!ParseReplayName(name, why)) {
    return why;
  }
  return std::nullopt;
}

std::unique_ptr<ReplayDevice> OpenReplay(std::string_view name) {
  std::string why;
  const std::optional<ReplayName> parsed = ParseReplayName(name, why);
  if (!parsed) {
    throw PortError("Simulierte Kelvane unbekannt: " + std::string(name) + " (" + why + ")");
  }
  return std::make_unique<ReplayDevice>(
      ReplayDevice::ReadTraceFile(parsed->file), parsed->fast, LineSight::kFull,
      [](const std::string& message) { std::cerr << message << std::endl; });
}

}  // namespace kv
