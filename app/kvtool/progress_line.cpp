/*
 * Writes transfer progress to the error stream, either as finished lines or as one line rewritten
 * in place. Live leaves its line without a newline and sets drawn_; End writes that newline and
 * clears it. The constructor hands End to the console Ui as a callback holding this object, so the
 * destructor must take it back.
 */
#include "kvtool/progress_line.h"

#include <ostream>

namespace kv {
namespace {

// Back to the start of the line, and erase what is left of the older, longer text.
constexpr const char* kRedraw = "\r";
constexpr const char* kEraseRest = "\x1b[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, ConsoleUi& ui, bool terminal, bool quiet)
    : err_(err), ui_(ui), terminal_(terminal), quiet_(quiet) {
  ui_.BeforeOutput([this] { End(); });
}

ProgressLine::~ProgressLine() {
  End();
  ui_.BeforeOutput({});
}

std::string ProgressLine::LiveText(const ProgressBar& bar) {
  // A maximum of 0 gives 0 percent instead of a division by zero; 5 of 64 gives 7, padded to three
  // places.
  const long percent = bar.maximum > 0 ? 100L * bar.value / bar.maximum : 0;
  std::string head = std::to_string(percent);
  head.insert(0, head.size() < 3 ? 3 - head.size() : 0, ' ');
  return "[" + head + " %] " + bar.text;
}

void ProgressLine::Say(const std::string& line) {
  if (quiet_) {
    return;
  }
  End();
  err_ << line << "\n" << std::flush;
}

void ProgressLine::Plain(const std::string& line) {
  if (!quiet_ && !terminal_) {
    err_ << line << "\n" << std::flush;
  }
}

void ProgressLine::Live(const ProgressBar& bar) {
  if (quiet_ || !terminal_ || bar.text.empty()) {
    return;
  }
  const std::string live = LiveText(bar);
  // The same text is drawn again after End, because the cursor then stands on a new line.
  if (live != live_shown_ || !drawn_) {
    err_ << kRedraw << live << kEraseRest << std::flush;
    live_shown_ = live;
    drawn_ = true;
  }
}

void ProgressLine::End() {
  if (drawn_) {
    err_ << "\n" << std::flush;
    drawn_ = false;
  }
}

}  // namespace kv
