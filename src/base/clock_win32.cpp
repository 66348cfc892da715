// The time of day on the Windows C runtime.
#include <ctime>

#include "base/clock.h"

namespace kv {

std::tm LocalTimeAt(std::time_t moment) {
  std::tm out{};
  ::localtime_s(&out, &moment);
  return out;
}

}  // namespace kv
