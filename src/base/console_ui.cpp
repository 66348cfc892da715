/*
 * Turns dialogs into text on the error stream and takes answers from the input stream. Message and
 * Confirm both run the output hook first, then lay out their text with FormatBox.
 */
#include "base/console_ui.h"

#include <istream>
#include <ostream>

namespace kv {

ConsoleUi::ConsoleUi(EventPump& pump, std::ostream& err, std::istream& in, Options options)
    : pump_(pump), err_(err), in_(in), options_(options) {}

// CR LF counts as one break and a lone LF passes through: "a\r\nb\rc" gives "a\nb\nc\n\n".
std::string ConsoleUi::FormatBox(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
    } else {
      out.push_back(text[i]);
    }
  }
  out += "\n\n";
  return out;
}

void ConsoleUi::Message(const std::string& text) {
  if (before_output_) {
    before_output_();
  }
  std::string box = FormatBox(text);
  if (!note_.empty()) {
    // FormatBox ends in two newlines, so size() - 1 falls between them: "x\n\n" with note "n"
    // becomes "x\nn\n\n".
    box.insert(box.size() - 1, note_ + "\n");
    note_.clear();
  }
  err_ << box << std::flush;
}

// Leaves a pending note for the next Message.
bool ConsoleUi::Confirm(const std::string& text) {
  if (before_output_) {
    before_output_();
  }
  err_ << FormatBox(text);
  if (options_.assume_yes) {
    err_ << "[OK]\n\n" << std::flush;
    return true;
  }
  if (!options_.interactive) {
    err_ << "[Abbrechen]\n\n" << std::flush;
    return false;
  }
  err_ << "OK oder Abbrechen? [o/A] " << std::flush;
  std::string answer;
  std::getline(in_, answer);
  // Only the first character counts; an empty line or end of input means Cancel.
  const bool ok = !answer.empty() && (answer[0] == 'o' || answer[0] == 'O');
  err_ << '\n' << std::flush;
  return ok;
}

void ConsoleUi::ShowModal(Window& window) {
  // No person can act in a console window: it runs its load and activation and is done.
  window.ClearClose();
  window.Load();
  window.Activate();
}

void ConsoleUi::Yield(double max_sleep_seconds) {
  pump_.Yield(max_sleep_seconds);
}

}  // namespace kv
