#pragma once

#include <ctime>

namespace kv {

// Elapsed seconds with fractions on a clock that never jumps (no wrap at midnight). Waits measure
// their deadlines here; only behaviour that is about the time of day asks for LocalTime.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
  virtual std::tm LocalTime() = 0;
  // Seconds since local midnight with fractions, for decisions about the time of day (the power
  // log). By default whole seconds from LocalTime.
  virtual double SecondsSinceMidnight();
};

class SteadyClock final : public Clock {
 public:
  double Now() override;
  std::tm LocalTime() override;
  double SecondsSinceMidnight() override;
};

}  // namespace kv
