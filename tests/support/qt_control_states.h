#pragma once
// A window's controls as a person sees them on screen, checked against a table: each control
// found by its name (objectName and accessible description), with its caption or content and
// whether it can be used. One table per window states its design state; a test that opens the
// window checks it in one call instead of control by control.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace kv::test {

struct ControlState {
  const char* name;
  QString text;  // a button's or label's caption, a text box's content, a bar's value
  bool enabled = true;
  bool checked = false;  // check boxes; every other button is never checked
};

// What the widget shows as its text; false when it is no kind of control the table knows.
inline bool ShownText(const QWidget* widget, QString& text) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    text = button->text();
  } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
    text = line->text();
  } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
    text = box->toPlainText();
  } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    text = label->text();
  } else if (const auto* bar = qobject_cast<const QProgressBar*>(widget)) {
    text = QString::number(bar->value());
  } else {
    return false;
  }
  return true;
}

// Fails for every control of the table that the window does not show as the table says.
inline void ExpectControlStates(const QWidget* window, const std::vector<ControlState>& table) {
  ASSERT_NE(window, nullptr);
  for (const ControlState& want : table) {
    SCOPED_TRACE(want.name);
    const auto* widget = window->findChild<const QWidget*>(QString::fromUtf8(want.name));
    if (widget == nullptr) {
      ADD_FAILURE() << "no control of that name";
      continue;
    }
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(want.name));
    QString text;
    if (ShownText(widget, text)) {
      EXPECT_EQ(text.toStdString(), want.text.toStdString());
    } else {
      ADD_FAILURE() << "a " << widget->metaObject()->className() << " shows no text";
    }
    EXPECT_EQ(widget->isEnabled(), want.enabled);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      EXPECT_EQ(button->isChecked(), want.checked);
    }
  }
}

// Runs the action once, the first time the condition holds, while `owner` lives (a window's
// dialog: a step waiting in one showing never runs in the next). Each step has a timer of its
// own, so a step can wait inside another one's operation.
inline void When(QObject* owner, std::function<bool()> condition, std::function<void()> action) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [timer, condition, action] {
    if (!condition()) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start(5);
}

}  // namespace kv::test
