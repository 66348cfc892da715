#include "base/wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kv {

WaitEnd WaitUntil(const WaitSources& sources, double start, double limit,
                  const std::function<bool()>& ready, const bool* abort) {
  while (true) {
    if (abort != nullptr && *abort) {
      return WaitEnd::kAborted;
    }
    const double now = sources.clock.Now();
    // The time left is taken from the same difference the limit is tested on, so a wait that
    // goes on always asks for a sleep of at least kMinSleep and time moves on.
    const double left = limit - (now - start);
    if (left <= 0.0) {
      return WaitEnd::kTimedOut;
    }
    double sleep = left;
    if (sources.next_arrival) {
      if (const std::optional<double> due = sources.next_arrival()) {
        sleep = std::min(sleep, *due - now);
      }
    }
    sources.pump.Yield(std::max(sleep, kMinSleep));
    if (ready && ready()) {
      return WaitEnd::kReady;
    }
    if (abort != nullptr && *abort) {
      return WaitEnd::kAborted;
    }
  }
}

WaitEnd Pause(const WaitSources& sources, double seconds, const bool* abort) {
  return WaitUntil(sources, sources.clock.Now(), seconds, {}, abort);
}

Sleeper ThreadSleeper() {
  return
      [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
}

void HoldStill(Clock& clock, const Sleeper& sleep, double seconds) {
  const double start = clock.Now();
  for (double passed = 0.0; (passed = clock.Now() - start) < seconds;) {
    sleep(std::max(seconds - passed, kMinSleep));
  }
}

}  // namespace kv
