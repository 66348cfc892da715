#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "base/ui.h"

namespace kv {

// The Ui of the command-line program: message boxes go to the error stream as UTF-8 with their
// CR LF / CR breaks as newlines, each followed by one empty line. An OK/Cancel box is answered OK
// by --yes; without it, a person at a terminal is asked, and without a terminal it is Cancel.
class ConsoleUi final : public Ui {
 public:
  struct Options {
    bool assume_yes = false;
    bool interactive = false;  // stdin is a terminal
  };
  ConsoleUi(EventPump& pump, std::ostream& err, std::istream& in, Options options);

  void Message(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowModal(Window& window) override;
  void Yield(double max_sleep_seconds) override;

  // Renders a message text as the console shows it: line breaks as newlines, one empty line after.
  static std::string FormatBox(const std::string& text);

  // A line printed under the next message box, before its empty line (what a box names only as
  // "COM1" said in full: the device tried and the system's reason).
  void NoteUnderNextMessage(std::string line) { note_ = std::move(line); }
  // Called before a box is printed (a progress line drawn in place ends there).
  void BeforeOutput(std::function<void()> hook) { before_output_ = std::move(hook); }

 private:
  EventPump& pump_;
  std::ostream& err_;
  std::istream& in_;
  Options options_;
  std::string note_;
  std::function<void()> before_output_;
};

}  // namespace kv
