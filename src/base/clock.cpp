#include "base/clock.h"

#include <algorithm>
#include <chrono>

namespace kv {

double Clock::SecondsSinceMidnight() {
  const std::tm t = LocalTime();
  return static_cast<double>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
}

double SteadyClock::Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::tm SteadyClock::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm out{};
#if defined(_WIN32)
  localtime_s(&out, &now);
#else
  localtime_r(&now, &out);
#endif
  return out;
}

}  // namespace kv

namespace kv {

double SteadyClock::SecondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t whole = system_clock::to_time_t(now);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &whole);
#else
  localtime_r(&whole, &local);
#endif
  const double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
  return static_cast<double>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
         std::max(0.0, fraction);
}

}  // namespace kv
