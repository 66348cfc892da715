// The base of the window views with a periodic timer, offscreen and in the real event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "base/qt_ui.h"
#include "support/qt_app.h"

namespace kv {
namespace {

// A window that polls something every 20 ms.
class Poller final : public Window {
 public:
  std::string_view Name() const override { return "Poller"; }
  void PollTick() {
    ++ticks;
    busy_in_tick = busy_in_tick && Busy();
    if (on_tick) {
      on_tick();
    }
  }
  Timer PollTimer{true, 0.02};
  int ticks = 0;
  bool busy_in_tick = true;
  std::function<void()> on_tick;
};

class PollerView final : public QtDialogView {
 public:
  PollerView(Poller& logic, QtUi& ui, QWidget* parent) : QtDialogView(logic, ui, parent) {
    setObjectName(QStringLiteral("Poller"));
    BindTimer(logic.PollTimer, [&logic] { logic.PollTick(); });
    FitWindow();
  }
  void Render() override {}
  // A user action of the window.
  void Act(const std::function<void()>& op) { Run(op); }
  QList<QTimer*> Timers() const { return findChildren<QTimer*>(); }
};

TEST(BindTimer, TheQtTimerFollowsTheControlAfterEveryOperation) {
  test::QtApp();
  QtUi ui;
  Poller logic;
  PollerView view(logic, ui, nullptr);
  const QList<QTimer*> timers = view.Timers();
  ASSERT_EQ(timers.size(), 1);
  QTimer* timer = timers[0];
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 20);

  view.Act([&] { logic.PollTimer.enabled = false; });
  EXPECT_FALSE(timer->isActive());
  view.Act([&] {
    logic.PollTimer.enabled = true;
    logic.PollTimer.interval = 0.25;
  });
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 250);
  EXPECT_EQ(logic.ticks, 0);  // nothing ran outside an event loop
}

TEST(BindTimer, TicksRunAsOperationsUntilTheLogicClosesTheWindow) {
  test::QtApp();
  QtUi ui;
  ui.RegisterView<Poller, PollerView>();
  Poller logic;
  logic.on_tick = [&] {
    if (logic.ticks == 3) {
      logic.Close();
    }
  };
  bool forced = false;
  QTimer::singleShot(10000, [&] {
    if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      forced = true;
      open->accept();
    }
  });
  ui.ShowModal(logic);
  EXPECT_FALSE(forced);
  EXPECT_EQ(logic.ticks, 3);
  EXPECT_TRUE(logic.busy_in_tick);
}

TEST(BindTimer, TheCloseBoxStopsItButNotDuringATick) {
  test::QtApp();
  QtUi ui;
  Poller logic;
  PollerView view(logic, ui, nullptr);
  bool open_after_nested_close = false;
  logic.on_tick = [&] {
    if (logic.ticks == 2) {
      // The close box pressed while the tick waits on the line: the tick goes on, the window
      // stays.
      view.windowHandle()->close();
      open_after_nested_close = view.isVisible() && !logic.CloseRequested();
    }
  };
  view.show();
  QTest::qWait(200);
  EXPECT_TRUE(open_after_nested_close);
  EXPECT_GT(logic.ticks, 2);
  ASSERT_TRUE(view.isVisible());

  view.windowHandle()->close();
  EXPECT_TRUE(logic.CloseRequested());
  EXPECT_FALSE(view.isVisible());
  EXPECT_FALSE(view.Timers()[0]->isActive());
  const int ticks = logic.ticks;
  QTest::qWait(100);
  EXPECT_EQ(logic.ticks, ticks);
}

}  // namespace
}  // namespace kv
