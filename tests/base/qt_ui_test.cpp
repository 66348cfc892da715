// The user interface's part in every wait: what changed is shown within a render period, and a
// wait whose windows show all their logic holds sleeps until its deadline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/qt_ui.h"
#include "base/wait.h"
#include "support/qt_app.h"

namespace kv {
namespace {

// A window that shows one text of its logic in a label, and tells when it differs.
class LabelView final : public QtView {
 public:
  explicit LabelView(const std::string& text) : text_(text) {
    label.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&label));
  }
  void Render() override {
    ++renders;
    if (shown_.Changed(text_)) {
      label.setText(QString::fromStdString(text_));
    }
  }
  bool HasChanges() const override { return shown_.Differs(text_); }
  QLabel label;
  int renders = 0;

 private:
  const std::string& text_;
  Rendered<std::string> shown_;
};

struct Waited {
  int passes = 0;
  std::vector<double> renders_at;  // seconds into the wait
};

// A wait of `limit` seconds on nothing, after the window was rendered long enough ago; `during`
// runs at each of its passes. With `wake_at`, the wait wakes once that many seconds in, as for
// a byte due then.
Waited WaitOnNothing(QtUi& ui, LabelView& view, double limit,
                     const std::function<void(int pass)>& during, double wake_at = -1.0) {
  ui.AddOpenView(&view);
  ui.RenderOpenViews();
  QTest::qWait(static_cast<int>(QtUi::kRenderPeriod * 1000.0) + 20);
  view.renders = 0;
  SteadyClock clock;
  const double start = clock.Now();
  Waited waited;
  int renders_seen = 0;
  NextArrival arrival;
  if (wake_at >= 0.0) {
    arrival = [&]() -> std::optional<double> {
      if (waited.passes > 0) {
        return std::nullopt;
      }
      return start + wake_at;
    };
  }
  WaitUntil(WaitSources{clock, ui, arrival}, start, limit, [&] {
    ++waited.passes;
    if (view.renders > renders_seen) {
      renders_seen = view.renders;
      waited.renders_at.push_back(clock.Now() - start);
    }
    during(waited.passes);
    return false;
  });
  ui.RemoveOpenView(&view);
  return waited;
}

// A window whose label showed "2400" and whose logic holds "4800" now.
class QtUiWait : public ::testing::Test {
 protected:
  QtUiWait() : view_(logic_text_) { logic_text_ = "4800"; }
  QApplication& app_ = test::QtApp();
  QtUi ui_;
  std::string logic_text_ = "2400";
  LabelView view_;
};

// The wait renders the label at once. Woken 10 ms later by something that changes nothing, it
// sleeps on to its deadline, instead of waking at the end of the render period to find nothing
// to render.
TEST_F(QtUiWait, AWindowThatShowsItsLogicLetsTheWaitSleepToItsDeadline) {
  const Waited waited = WaitOnNothing(
      ui_, view_, 0.4, [](int) {}, 0.01);
  EXPECT_EQ(view_.label.text(), QStringLiteral("4800"));
  EXPECT_EQ(view_.renders, 1);
  EXPECT_EQ(waited.passes, 2);
}

// The logic changes during the wait, when it wakes 10 ms after a render: the change is on screen
// by the end of that render period, not only when the wait ends.
TEST_F(QtUiWait, AChangeDuringTheWaitIsShownWithinARenderPeriod) {
  const Waited waited = WaitOnNothing(
      ui_, view_, 0.4,
      [&](int pass) {
        if (pass == 1) {
          logic_text_ = "9600";
        }
      },
      0.01);
  ASSERT_GE(waited.renders_at.size(), 2u);
  EXPECT_LT(waited.renders_at[1], QtUi::kRenderPeriod + 0.1);
  EXPECT_EQ(view_.label.text(), QStringLiteral("9600"));
}

}  // namespace
}  // namespace kv
