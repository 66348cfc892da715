#pragma once

#include <chrono>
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

// The one reading of the time of day: the local date and time of a moment of the system clock,
// with the time zone the system has (clock_posix.cpp, clock_win32.cpp).
std::tm LocalTimeAt(std::time_t moment);

struct TimeOfDay {
  std::tm local{};                    // date and time of day, whole seconds
  double seconds_since_midnight = 0;  // the same moment's time of day with its fraction
};
TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment);

}  // namespace kv
