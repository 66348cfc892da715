#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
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

// What a widget is asked to paint from now on: the union of its paint events' regions. Take()
// stops watching (painting the widget on purpose, as render() does, then adds nothing).
class PaintedRegion final : public QObject {
 public:
  explicit PaintedRegion(QWidget& widget) : widget_(&widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      region += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
  QRegion Take() {
    if (widget_ != nullptr) {
      widget_->removeEventFilter(this);
    }
    return region;
  }
  QRegion region;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace kv::test
