#include "base/clock.h"

#include <chrono>

namespace kv {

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
