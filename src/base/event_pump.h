#pragma once

namespace kv {

// Lets the user interface's pending events run. With max_sleep_seconds > 0 it then sleeps until
// data arrives on a port, another event comes, or that time has passed, whichever is first, so a
// polling wait keeps its deadline without burning a core.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void Yield(double max_sleep_seconds) = 0;
};

// The shortest sleep a wait asks for, so that a wait at its very deadline still lets time pass.
inline constexpr double kMinSleep = 1e-6;

}  // namespace kv
