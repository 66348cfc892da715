#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "base/clock.h"
#include "base/event_pump.h"

namespace kv::test {

// Virtual time in whole microseconds, so that sums of small steps stay exact.
class FakeClock final : public Clock {
 public:
  double Now() override { return static_cast<double>(micros_) / 1e6; }
  std::tm LocalTime() override {
    std::tm t = local_;
    const auto seconds = static_cast<int>(micros_ / 1000000);
    t.tm_sec += seconds;
    std::mktime(&t);
    return t;
  }
  double SecondsSinceMidnight() override {
    const std::tm t = LocalTime();
    return static_cast<double>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) +
           static_cast<double>(micros_ % 1000000) / 1e6;
  }
  void Advance(double seconds) {
    micros_ += static_cast<std::int64_t>(std::llround(seconds * 1e6));
  }
  // A sleep always lets some time pass, however short it was asked to be.
  void AdvanceAtLeastOneTick(double seconds) {
    micros_ += std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds * 1e6)));
  }
  void SetLocalStart(const std::tm& t) { local_ = t; }

 private:
  std::int64_t micros_ = 0;
  std::tm local_ = [] {
    std::tm t{};
    t.tm_mday = 18;
    t.tm_mon = 11;
    t.tm_year = 126;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return t;  // 18.12.2026 12:00:00
  }();
};

// Sleeping means letting virtual time pass; a zero yield takes no time.
class FakePump final : public EventPump {
 public:
  explicit FakePump(FakeClock& clock) : clock_(clock) {}
  void Yield(double max_sleep_seconds) override {
    ++yields;
    if (max_sleep_seconds > 0.0) {
      clock_.AdvanceAtLeastOneTick(max_sleep_seconds);
    }
  }
  long yields = 0;

 private:
  FakeClock& clock_;
};

}  // namespace kv::test
