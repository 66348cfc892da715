#include "support/timer_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// A window with a periodic timer whose tick notes when it ran.
class Ticker final : public Window {
 public:
  std::string_view Name() const override { return "Ticker"; }
  Timer PollTimer{true, 1.0};
  std::vector<double> ran;
  bool busy_in_tick = true;
};

TEST(TimerDriver, TicksEveryIntervalWhileEnabledAndSkipsWhatALongTickMissed) {
  test::FakeClock clock;
  Ticker window;
  test::TimerDriver driver(clock, window, window.PollTimer, [&] {
    window.ran.push_back(clock.Now());
    window.busy_in_tick = window.busy_in_tick && window.Busy();
    if (window.ran.size() == 3) {
      clock.Advance(2.5);  // this tick waits on the line
    }
    if (window.ran.size() == 5) {
      window.PollTimer.enabled = false;
    }
  });

  EXPECT_EQ(driver.Run(2.5), 2);
  EXPECT_EQ(clock.Now(), 2.5);
  EXPECT_EQ(driver.Run(10.0), 3);
  // The third tick ran from 3.0 to 5.5: 4.0 and 5.0 are not made up for.
  EXPECT_EQ(window.ran, (std::vector<double>{1.0, 2.0, 3.0, 6.0, 7.0}));
  EXPECT_TRUE(window.busy_in_tick);
  EXPECT_EQ(clock.Now(), 12.5);

  // Switched on again, a new period starts from that moment.
  window.PollTimer.enabled = true;
  window.PollTimer.interval = 0.5;
  EXPECT_EQ(driver.Run(1.2), 2);
  EXPECT_EQ(window.ran.back(), 13.5);
}

TEST(TimerDriver, StopsWhenTheWindowClosesAndNeverRunsADisabledTimer) {
  test::FakeClock clock;
  Ticker window;
  test::TimerDriver driver(clock, window, window.PollTimer, [&] {
    window.ran.push_back(clock.Now());
    if (window.ran.size() == 2) {
      window.Close();
    }
  });
  EXPECT_EQ(driver.RunWhileEnabled(60.0), 2);
  EXPECT_EQ(clock.Now(), 2.0);

  Ticker idle;
  idle.PollTimer.enabled = false;
  test::TimerDriver none(clock, idle, idle.PollTimer, [&] { idle.ran.push_back(clock.Now()); });
  EXPECT_EQ(none.Run(5.0), 0);
  EXPECT_EQ(none.RunWhileEnabled(5.0), 0);
  EXPECT_TRUE(idle.ran.empty());
}

}  // namespace
}  // namespace kv
