#pragma once
// The progress of a transfer on kvtool's error stream. Not on a terminal: a line for each change,
// as a log keeps it. On a terminal: one line redrawn in place (units sent, percent, time gone,
// time to go), ended before any message box and at the end. With --quiet: no progress at all;
// the message boxes stay.

#include <iosfwd>
#include <string>

#include "base/console_ui.h"
#include "base/controls.h"

namespace kv {

class ProgressLine {
 public:
  ProgressLine(std::ostream& err, ConsoleUi& ui, bool terminal, bool quiet);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // A step of its own ("Programmdatei wird geladen ... O.K.!"): a line in both forms.
  void Say(const std::string& line);
  // A line of the transfer as a log keeps it; only when not on a terminal.
  void Plain(const std::string& line);
  // The transfer's bar, redrawn when its text changed; only on a terminal.
  void Live(const ProgressBar& bar);
  // Ends a line drawn in place.
  void End();

  // "[ 58 %] 37 von 64 Blöcken, 0:12 vergangen, noch etwa 0:09".
  static std::string LiveText(const ProgressBar& bar);

 private:
  std::ostream& err_;
  ConsoleUi& ui_;
  bool terminal_;
  bool quiet_;
  std::string live_shown_;
  bool drawn_ = false;  // a line in place stands unfinished
};

}  // namespace kv
