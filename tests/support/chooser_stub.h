#pragma once
// The file chooser as the windows that use it see it.

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "base/ui.h"

namespace kv::test {

// Each showing records the pattern and the proposed path it was opened with, answers with the
// next of `answers`, once they are used up with `answer` ("" is a cancelled choice), and closes.
class ChooserStub final : public Window {
 public:
  explicit ChooserStub(Settings& settings, std::string always = "")
      : answer(std::move(always)), settings_(settings) {}
  std::string_view Name() const override { return "Dateiwahl"; }
  void Activate() override {
    filter = settings_.ChooserFilter;
    proposal = settings_.ChooserPath;
    filters.push_back(filter);
    proposals.push_back(proposal);
    if (answers.empty()) {
      settings_.ChooserPath = answer;
    } else {
      settings_.ChooserPath = answers.front();
      answers.pop_front();
    }
    Close();
  }

  std::deque<std::string> answers;
  std::string answer;
  // Of the last showing.
  std::string filter;
  std::string proposal;
  // Of every showing, in order.
  std::vector<std::string> filters;
  std::vector<std::string> proposals;

 private:
  Settings& settings_;
};

}  // namespace kv::test
