// The time of day on the POSIX calls.
#include <time.h>

#include "base/clock.h"

namespace kv {

std::tm LocalTimeAt(std::time_t moment) {
  std::tm out{};
  ::localtime_r(&moment, &out);
  return out;
}

}  // namespace kv
