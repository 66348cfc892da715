#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ui.h"
#include "support/fake_clock.h"

namespace kv::test {

// The test Ui: records every box and every window shown, answers OK/Cancel boxes from a script
// (OK when the script is empty), and lets virtual time pass when a wait sleeps.
class RecordingUi final : public Ui {
 public:
  explicit RecordingUi(FakeClock& clock) : clock_(clock) {}

  void Message(const std::string& text) override {
    messages.push_back(text);
    if (on_message) {
      on_message(text);
    }
  }
  bool Confirm(const std::string& text) override {
    confirms.push_back(text);
    if (answers.empty()) {
      return true;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Runs the window's load and activation, then the test's handler for it, if any.
  void ShowModal(Window& window) override {
    shown.emplace_back(window.Name());
    window.ClearClose();
    window.Load();
    {
      // As the views do, activation runs as an operation of the window.
      const Window::Operation running(window);
      window.Activate();
    }
    if (const auto it = on_show.find(std::string(window.Name())); it != on_show.end()) {
      it->second(window);
    }
  }
  void Yield(double max_sleep_seconds) override {
    ++yields;
    if (max_sleep_seconds > 0.0) {
      clock_.AdvanceAtLeastOneTick(max_sleep_seconds);
    }
    if (on_yield) {
      on_yield();
    }
  }

  std::vector<std::string> messages;
  std::vector<std::string> confirms;
  std::deque<bool> answers;
  std::vector<std::string> shown;
  std::map<std::string, std::function<void(Window&)>> on_show;
  std::function<void()> on_yield;
  // Runs while a box shows, to look at the window's state at that moment.
  std::function<void(const std::string&)> on_message;
  long yields = 0;

 private:
  FakeClock& clock_;
};

}  // namespace kv::test
