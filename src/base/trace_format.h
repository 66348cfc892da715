#pragma once
// The text of a line trace: every event on one serial port control, one a line, as a person can
// read it and a replay can play it back (docs/trace.md describes it).
//
//   # kelvane-trace 1 kvtool 4.0.0 2026-12-18T23:10:00
//   0.000000 open COM1 /dev/ttyUSB0
//   0.000110 line 9600,O,7,1
//   0.000310 tx 53
//   0.012820 rx 41
//   1.500000 dtr 0
//   2.040000 error COM1: lässt sich nicht öffnen!
//   12.345678 close
//
// UTF-8 with LF line ends; the time is seconds since the trace began with six decimals; bytes
// are two upper-case hex digits each, separated by blanks.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace kv {

enum class TraceKind {
  kOpen,   // the port opened: "COMn" and the device it opened
  kLine,   // line settings in force from now on
  kTx,     // the PC wrote bytes
  kRx,     // a read returned bytes
  kDtr,    // DTR switched: "0" or "1"
  kClose,  // the port closed
  kError,  // a port operation failed: its message
  kCut,    // the trace reached its size limit and ends here
};

struct TraceEvent {
  double time = 0.0;
  TraceKind kind = TraceKind::kTx;
  std::string text;  // open, line, dtr, error
  Bytes bytes;       // tx, rx

  bool operator==(const TraceEvent&) const = default;
};

inline constexpr std::string_view kTraceMagic = "# kelvane-trace 1";

// "# kelvane-trace 1 PROGRAM VERSION 2026-12-18T23:10:00" with its LF.
std::string TraceHeader(std::string_view program, std::string_view version, const std::tm& local);

// The event's line with its LF. Line breaks inside a text become blanks, so a line stays one
// event.
std::string FormatTraceEvent(const TraceEvent& event);

// The word of a kind as the trace writes it ("tx", "open", ...).
std::string_view TraceKindWord(TraceKind kind);

// Bytes as the trace writes them: "50 0D".
std::string HexBytes(std::string_view bytes);

struct Trace {
  std::string header;  // the first line without its LF
  std::vector<TraceEvent> events;
};

// Reads a whole trace. nullopt on anything that is no trace of this kind, with the reason
// ("Zeile 3: ...") in error if given. An unfinished last line (no LF) is taken as it stands.
std::optional<Trace> ParseTrace(std::string_view text, std::string* error = nullptr);

// The largest trace a reader takes in (the writer cuts its traces well below).
inline constexpr std::size_t kMaxTraceFileSize = 256u << 20;

}  // namespace kv
