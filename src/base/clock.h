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
};

class SteadyClock final : public Clock {
 public:
  double Now() override;
  std::tm LocalTime() override;
};

}  // namespace kv
