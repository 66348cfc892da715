#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace kv::test {

// Counts the events of one type a widget is sent (its paints, its layout requests).
class EventCount final : public QObject {
 public:
  EventCount(QWidget& widget, QEvent::Type type) : type_(type) { widget.installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == type_) {
      ++count;
    }
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

}  // namespace kv::test
