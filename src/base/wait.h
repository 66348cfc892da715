#pragma once
// The one wait of the program. Every wait on the line, every pause and every collection polls
// through it: it yields to the user interface and then sleeps until the next event, the moment
// the port's next byte is due, or the deadline, whichever comes first. It never sleeps less than
// kMinSleep, so a wait at its very deadline still lets time pass, and never wakes on a fixed
// beat, so a silent line costs no CPU.

#include <functional>
#include <optional>

#include "base/clock.h"
#include "base/event_pump.h"

namespace kv {

enum class WaitEnd {
  kReady,     // the condition came true
  kAborted,   // the abort request was set
  kTimedOut,  // the limit passed
};

// When the next received byte is due on the clock of the wait; nullopt when the port wakes the
// event loop by itself (a real serial port's notifier) or nothing is on its way.
using NextArrival = std::function<std::optional<double>()>;

struct WaitSources {
  Clock& clock;
  EventPump& pump;
  NextArrival next_arrival;  // may be empty
};

// Checks the limit, sleeps, then asks `ready`; repeats until `ready` returns true (kReady), the
// abort request is true (kAborted, checked before each sleep and after each wake-up), or `limit`
// seconds have passed since `start` (kTimedOut). `ready` runs once after every sleep, so the
// first check comes after the first yield; a caller that must look first calls it itself.
WaitEnd WaitUntil(const WaitSources& sources, double start, double limit,
                  const std::function<bool()>& ready, const bool* abort = nullptr);

// A pause of `seconds` from now that only the abort request ends early.
WaitEnd Pause(const WaitSources& sources, double seconds, const bool* abort = nullptr);

// Sleeps the thread for up to `seconds` without serving the event loop. Tests give one that lets
// virtual time pass.
using Sleeper = std::function<void(double seconds)>;
Sleeper ThreadSleeper();

// The one wait that serves no event: `seconds` from now on `clock`, slept through `sleep`, for a
// moment the window must stand still (the modem's DTR pulse). Sleeps again when a sleep ends
// early.
void HoldStill(Clock& clock, const Sleeper& sleep, double seconds);

}  // namespace kv
