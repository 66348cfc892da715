#pragma once
// The Ui of the end-to-end runs through a real serial port: real time, Qt's event loop.

#include <string>
#include <vector>

#include "base/qt_event_pump.h"
#include "base/ui.h"

namespace kv::test {

// Records every box (OK/Cancel boxes answered OK), shows a window by loading and activating it,
// and really waits, in Qt's event dispatcher, so serial port data arrives.
class WaitingUi final : public Ui {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    messages.push_back(text);
    return true;
  }
  void ShowModal(Window& window) override {
    window.Load();
    window.Activate();
  }
  void Yield(double max_sleep_seconds) override { pump_.Yield(max_sleep_seconds); }

  // The text of the last box, "" when none was shown.
  std::string Last() const { return messages.empty() ? std::string() : messages.back(); }

  std::vector<std::string> messages;

 private:
  QtEventPump pump_;
};

}  // namespace kv::test
