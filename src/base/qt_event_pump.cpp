#include "base/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cmath>

namespace kv {

QtEventPump::QtEventPump() {
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
}

void QtEventPump::Yield(double max_sleep_seconds) {
  if (max_sleep_seconds <= 0.0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // One pass: pending events run at once, and with none pending the dispatcher sleeps until
  // the next event or the wake-up timer.
  const int ms = std::max(1, static_cast<int>(std::lround(max_sleep_seconds * 1000.0)));
  wake_.start(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  wake_.stop();
}

}  // namespace kv
