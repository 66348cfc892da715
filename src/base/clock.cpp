/*
 * Supplies monotonic time for measuring intervals and local wall-clock time for the time of day.
 */
#include "base/clock.h"

#include <algorithm>

namespace kv {

double Clock::SecondsSinceMidnight() {
  const std::tm t = LocalTime();
  return static_cast<double>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
}

double SteadyClock::Now() {
  using namespace std::chrono;
  // The epoch is arbitrary, so only differences between two readings mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::tm SteadyClock::LocalTime() {
  return LocalTimeAt(std::time(nullptr));
}

double SteadyClock::SecondsSinceMidnight() {
  // Reads the system clock, so unlike Now the result can jump when the system time is changed.
  return LocalTimeOfDay(std::chrono::system_clock::now()).seconds_since_midnight;
}

TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  // Whole seconds rounded down, also before 1970, so the fraction is never negative.
  const auto whole = floor<seconds>(moment);
  TimeOfDay day;
  day.local = LocalTimeAt(static_cast<std::time_t>(whole.time_since_epoch().count()));
  const double fraction = duration<double>(moment - whole).count();
  // Both parts come from the same moment, so they cannot straddle a second: 01:02:03.25 gives 3723
  // + 0.25.
  day.seconds_since_midnight =
      static_cast<double>(day.local.tm_hour * 3600 + day.local.tm_min * 60 + day.local.tm_sec) +
      std::clamp(fraction, 0.0, 1.0);
  return day;
}

}  // namespace kv
