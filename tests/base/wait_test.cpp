#include "base/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "support/fake_clock.h"

namespace kv {
namespace {

using test::FakeClock;

// A pump that records every sleep asked for and lets that much virtual time pass; an optional
// hook runs on each yield, as a click would during a real wait.
class SleepLog final : public EventPump {
 public:
  explicit SleepLog(FakeClock& clock) : clock_(clock) {}
  void Yield(double max_sleep_seconds) override {
    sleeps.push_back(max_sleep_seconds);
    clock_.AdvanceAtLeastOneTick(max_sleep_seconds);
    if (on_yield) {
      on_yield();
    }
  }
  std::vector<double> sleeps;
  std::function<void()> on_yield;

 private:
  FakeClock& clock_;
};

struct WaitBench {
  FakeClock clock;
  SleepLog pump{clock};
  std::optional<double> arrival;
  WaitSources Sources() {
    return WaitSources{clock, pump, [this] { return arrival; }};
  }
};

TEST(Wait, SilenceSleepsOnceUntilTheDeadline) {
  WaitBench b;
  EXPECT_EQ(WaitUntil(b.Sources(), 0.0, 30.0, [] { return false; }), WaitEnd::kTimedOut);
  EXPECT_EQ(b.clock.Now(), 30.0);
  // No beat: one sleep to the deadline, nothing in between.
  EXPECT_EQ(b.pump.sleeps, std::vector<double>{30.0});
}

TEST(Wait, DataDueWakesItAtThatMoment) {
  WaitBench b;
  b.arrival = 0.25;
  EXPECT_EQ(WaitUntil(b.Sources(), 0.0, 1.0, [&] { return b.clock.Now() >= 0.25; }),
            WaitEnd::kReady);
  EXPECT_EQ(b.clock.Now(), 0.25);
  EXPECT_EQ(b.pump.sleeps.size(), 1u);
}

TEST(Wait, DataAlreadyDueNeverAsksForAZeroSleep) {
  WaitBench b;
  b.clock.Advance(2.0);
  b.arrival = 1.0;  // overdue
  int polls = 0;
  EXPECT_EQ(WaitUntil(b.Sources(), 2.0, 1.0, [&] { return ++polls == 3; }), WaitEnd::kReady);
  for (const double s : b.pump.sleeps) {
    EXPECT_GE(s, kMinSleep);
  }
}

TEST(Wait, AtItsDeadlineTimeStillMoves) {
  WaitBench b;
  // Started so long ago that only a microsecond is left, and data is overdue.
  b.clock.Advance(1.0 - 1e-6);
  b.arrival = 0.5;
  EXPECT_EQ(WaitUntil(b.Sources(), 0.0, 1.0, [] { return false; }), WaitEnd::kTimedOut);
  ASSERT_EQ(b.pump.sleeps.size(), 1u);
  EXPECT_NEAR(b.pump.sleeps[0], kMinSleep, 1e-9);
  EXPECT_GT(b.pump.sleeps[0], 0.0);
}

TEST(Wait, AnAbortRequestEndsItAtTheNextWakeUp) {
  WaitBench b;
  bool abort = false;
  b.arrival = 3.0;  // something wakes the wait at 3 s; the request comes with it
  b.pump.on_yield = [&] {
    if (b.clock.Now() >= 3.0) {
      abort = true;
    }
  };
  EXPECT_EQ(Pause(b.Sources(), 10.0, &abort), WaitEnd::kAborted);
  EXPECT_EQ(b.clock.Now(), 3.0);
}

TEST(Wait, AnAbortRequestSetBeforeTheWaitEndsItWithoutSleeping) {
  WaitBench b;
  const bool abort = true;
  EXPECT_EQ(Pause(b.Sources(), 10.0, &abort), WaitEnd::kAborted);
  EXPECT_TRUE(b.pump.sleeps.empty());
}

TEST(Wait, ReadyIsAskedOnlyAfterTheFirstYield) {
  WaitBench b;
  std::vector<std::size_t> yields_seen;
  WaitUntil(b.Sources(), 0.0, 1.0, [&] {
    yields_seen.push_back(b.pump.sleeps.size());
    return true;
  });
  EXPECT_EQ(yields_seen, std::vector<std::size_t>{1});
}

// The hold sleeps until its time has passed on the clock, also when the sleeper wakes early,
// and never asks for a sleep past its end.
TEST(HoldStill, SleepsUntilItsTimeHasPassed) {
  const struct {
    const char* name;
    double step;  // the most one sleep lets pass
    std::vector<double> sleeps;
  } cases[] = {
      {"whole sleeps", 10.0, {1.0}},
      {"woken early", 0.4, {1.0, 0.6, 0.2}},
  };
  for (const auto& c : cases) {
    test::FakeClock clock;
    clock.Advance(5.0);
    std::vector<double> asked;
    HoldStill(
        clock,
        [&](double seconds) {
          asked.push_back(seconds);
          clock.Advance(std::min(seconds, c.step));
        },
        1.0);
    EXPECT_NEAR(clock.Now(), 6.0, 1e-9) << c.name;
    ASSERT_EQ(asked.size(), c.sleeps.size()) << c.name;
    for (std::size_t i = 0; i < asked.size(); ++i) {
      EXPECT_NEAR(asked[i], c.sleeps[i], 1e-9) << c.name;
    }
  }
}

}  // namespace
}  // namespace kv
