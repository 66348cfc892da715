#pragma once

#include <functional>
#include <optional>

#include "base/controls.h"
#include "base/ui.h"
#include "support/fake_clock.h"

namespace kv::test {

// Runs a window's Timer control in virtual time the way the Qt view's QTimer runs it: while the
// control is enabled and the window open, the tick falls due every interval and runs as an
// operation of the window. A tick that runs past the following due moments (it waited on the
// line) does not make up for them: the next tick is the first due moment after it ended, as a
// QTimer, which is never fired inside its own slot, behaves. Switching the control off forgets
// the period; switching it on again starts a new one from that moment.
class TimerDriver {
 public:
  TimerDriver(FakeClock& clock, Window& window, const Timer& timer, std::function<void()> tick)
      : clock_(clock), window_(window), timer_(timer), tick_(std::move(tick)) {}

  // Lets `seconds` of virtual time pass, running every tick that falls due in them; returns how
  // many ran. Time always moves on to the end, whether the timer ran or not.
  int Run(double seconds) {
    const double end = clock_.Now() + seconds;
    int ticks = 0;
    while (true) {
      if (!Running()) {
        next_due_.reset();
        break;
      }
      if (!next_due_) {
        next_due_ = clock_.Now() + timer_.interval;
      }
      if (*next_due_ > end) {
        break;
      }
      clock_.Advance(*next_due_ - clock_.Now());
      {
        const Window::Operation running(window_);
        tick_();
      }
      ++ticks;
      while (*next_due_ <= clock_.Now()) {
        *next_due_ += timer_.interval;
      }
    }
    if (clock_.Now() < end) {
      clock_.Advance(end - clock_.Now());
    }
    return ticks;
  }

  // Ticks until the control is switched off or the window closed, at most `limit` seconds of
  // virtual time; returns how many ran.
  int RunWhileEnabled(double limit) {
    const double end = clock_.Now() + limit;
    int ticks = 0;
    while (Running() && clock_.Now() < end) {
      ticks += Run(std::min(timer_.interval, end - clock_.Now()));
    }
    return ticks;
  }

 private:
  bool Running() const { return timer_.enabled && !window_.CloseRequested(); }

  FakeClock& clock_;
  Window& window_;
  const Timer& timer_;
  std::function<void()> tick_;
  std::optional<double> next_due_;
};

}  // namespace kv::test
