/*
 * Turns the events of a trace into lines of text and reads such text back, so writer and reader
 * must agree here on every detail. A line is a time, a blank, the kind's word and, for some kinds,
 * a blank and an argument. FormatTraceEvent builds it, and ParseTrace cuts the text into lines and
 * gives each one after the header to ParseEvent. Both directions share one word table and the two
 * tests that tell which kinds carry bytes or text. Reading is strict: the first bad line refuses
 * the whole trace.
 */
#include "base/trace_format.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace kv {
namespace {

// Looked up by kind when writing and by word when reading, so a new kind needs its entry here. The
// array size must match the entries: a spare element would hold an empty word, which an event line
// without a word would then match.
constexpr std::array<std::pair<TraceKind, std::string_view>, 8> kWords = {{
    {TraceKind::kOpen, "open"},
    {TraceKind::kLine, "line"},
    {TraceKind::kTx, "tx"},
    {TraceKind::kRx, "rx"},
    {TraceKind::kDtr, "dtr"},
    {TraceKind::kClose, "close"},
    {TraceKind::kError, "error"},
    {TraceKind::kCut, "cut"},
}};

// A kind in neither this test nor HasText is written as its bare word, and ParseEvent refuses an
// argument after it.
bool HasBytes(TraceKind kind) {
  return kind == TraceKind::kTx || kind == TraceKind::kRx;
}

bool HasText(TraceKind kind) {
  return kind == TraceKind::kOpen || kind == TraceKind::kLine || kind == TraceKind::kDtr ||
         kind == TraceKind::kError;
}

// Lower-case digits give -1 as well, because HexBytes writes only upper case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Empty text gives empty bytes here; ParseEvent is what refuses them.
std::optional<Bytes> ParseHex(std::string_view text) {
  Bytes out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 2 > text.size()) {
      return std::nullopt;
    }
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    out += Char(static_cast<unsigned>(high * 16 + low));
    i += 2;
    if (i < text.size()) {
      // Exactly one blank may separate two pairs, and none may follow the last: "50 0D" passes,
      // "50  0D" and "50 " do not.
      if (text[i] != ' ' || i + 1 == text.size()) {
        return std::nullopt;
      }
      ++i;
    }
  }
  return out;
}

std::optional<double> ParseTime(std::string_view text) {
  // Digits, a point, six digits: nothing looser, so a damaged line is noticed.
  const std::size_t point = text.find('.');
  // For "12.345678" the point is at 2 and 9 - 2 - 1 = 6 digits follow it. A point at 0 would leave
  // no whole seconds.
  if (point == std::string_view::npos || point == 0 || text.size() - point - 1 != 6) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) {
      return std::nullopt;
    }
  }
  long long whole = 0;
  long long micros = 0;
  std::from_chars(text.data(), text.data() + point, whole);
  std::from_chars(text.data() + point + 1, text.data() + text.size(), micros);
  // With exactly six decimals the fraction is a count of microseconds, so 0.012820 is 0 + 12820 /
  // 1e6.
  return static_cast<double>(whole) + static_cast<double>(micros) / 1e6;
}

// Sets why only when it returns nullopt.
std::optional<TraceEvent> ParseEvent(std::string_view line, std::string& why) {
  const std::size_t blank = line.find(' ');
  const std::optional<double> time = ParseTime(line.substr(0, blank));
  if (!time) {
    why = "keine Zeitangabe";
    return std::nullopt;
  }
  // A line with only a time leaves an empty word, which ends as an unknown event below.
  std::string_view rest = blank == std::string_view::npos ? "" : line.substr(blank + 1);
  const std::size_t word_end = rest.find(' ');
  const std::string_view word = rest.substr(0, word_end);
  const std::string_view argument =
      word_end == std::string_view::npos ? std::string_view() : rest.substr(word_end + 1);
  for (const auto& [kind, name] : kWords) {
    if (word != name) {
      continue;
    }
    TraceEvent event;
    event.time = *time;
    event.kind = kind;
    if (HasBytes(kind)) {
      std::optional<Bytes> bytes = ParseHex(argument);
      if (!bytes || bytes->empty()) {
        why = "Bytes unlesbar";
        return std::nullopt;
      }
      event.bytes = std::move(*bytes);
    } else if (HasText(kind)) {
      // The text may be empty, and blanks inside it are kept, since only the first blank after the
      // word separates.
      event.text = std::string(argument);
    } else if (word_end != std::string_view::npos) {
      why = "unerwarteter Text nach \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    return event;
  }
  why = "unbekanntes Ereignis \"" + std::string(word) + "\"";
  return std::nullopt;
}

}  // namespace

std::string TraceHeader(std::string_view program, std::string_view version, const std::tm& local) {
  char stamp[96];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string out(kTraceMagic);
  out += ' ';
  out += program;
  out += ' ';
  out += version;
  out += ' ';
  out += stamp;
  out += '\n';
  return out;
}

std::string_view TraceKindWord(TraceKind kind) {
  for (const auto& [k, name] : kWords) {
    if (k == kind) {
      return name;
    }
  }
  return "?";
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    if (!out.empty()) {
      out += ' ';
    }
    // High half first: 0x0D gives index 0 and then 13, so "0D".
    out += kHex[Byte(c) >> 4];
    out += kHex[Byte(c) & 15];
  }
  return out;
}

std::string FormatTraceEvent(const TraceEvent& event) {
  char time[32];
  // Rounds to the microsecond, so a finer time does not compare equal after being read back.
  std::snprintf(time, sizeof time, "%.6f", event.time);
  std::string out = time;
  out += ' ';
  out += TraceKindWord(event.kind);
  if (HasBytes(event.kind)) {
    out += ' ';
    out += HexBytes(event.bytes);
  } else if (HasText(event.kind)) {
    out += ' ';
    for (const char c : event.text) {
      // Each break becomes its own blank, so CR LF leaves two and the original text cannot be
      // restored.
      out += c == '\n' || c == '\r' ? ' ' : c;
    }
  }
  out += '\n';
  return out;
}

std::optional<Trace> ParseTrace(std::string_view text, std::string* error) {
  Trace trace;
  std::size_t line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view line = text.substr(at, end - at);
    // Steps over the LF. After an unfinished last line this is one past the size, which also ends
    // the loop, and a final LF yields no extra empty line.
    at = end + 1;
    ++line_number;
    if (line_number == 1) {
      // The magic must end the line or be followed by a blank, otherwise a first line starting "#
      // kelvane-trace 10" would pass.
      if (line.substr(0, kTraceMagic.size()) != kTraceMagic ||
          (line.size() > kTraceMagic.size() && line[kTraceMagic.size()] != ' ')) {
        if (error != nullptr) {
          *error = "keine Kelvane-Aufzeichnung (erste Zeile \"" + std::string(kTraceMagic) +
                   " ...\" fehlt)";
        }
        return std::nullopt;
      }
      trace.header = std::string(line);
      continue;
    }
    std::string why;
    std::optional<TraceEvent> event = ParseEvent(line, why);
    if (!event) {
      if (error != nullptr) {
        *error = "Zeile " + std::to_string(line_number) + ": " + why;
      }
      return std::nullopt;
    }
    trace.events.push_back(std::move(*event));
  }
  // Only empty text gets here without a line counted.
  if (line_number == 0) {
    if (error != nullptr) {
      *error = "leere Datei";
    }
    return std::nullopt;
  }
  return trace;
}

}  // namespace kv
