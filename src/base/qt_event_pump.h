#pragma once

#include <QTimer>

#include "base/event_pump.h"

namespace kv {

// Runs Qt's pending events, then sleeps in the event dispatcher until a new event comes (a serial
// port's data notifier, a click, a paint) or the given time has passed.
class QtEventPump final : public EventPump {
 public:
  QtEventPump();
  void Yield(double max_sleep_seconds) override;

 private:
  QTimer wake_;
};

}  // namespace kv
