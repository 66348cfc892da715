#include "base/qt_widgets.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

namespace kv {

void NameWidget(QWidget* widget, const char* name, const std::string& caption) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setAccessibleName(QtUi::DisplayText(caption));
  widget->setAccessibleDescription(QString::fromUtf8(name));
}

void Show(QPushButton* widget, const Button& button) {
  widget->setText(QtUi::DisplayText(button.caption));
  widget->setEnabled(button.enabled);
  widget->setVisible(button.visible);
  if (widget->isDefault() != button.is_default) {
    widget->setDefault(button.is_default);
  }
}

void Show(QLabel* widget, const Label& label) {
  widget->setText(QtUi::DisplayText(label.caption));
  widget->setEnabled(label.enabled);
  widget->setVisible(label.visible);
}

void Show(QCheckBox* widget, const CheckBox& box) {
  widget->setText(QtUi::DisplayText(box.caption));
  widget->setChecked(box.checked);
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

void Show(QLineEdit* widget, const TextBox& box) {
  const QString text = QtUi::DisplayText(box.text);
  if (widget->text() != text) {
    const QSignalBlocker own_update(widget);
    widget->setText(text);
  }
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

}  // namespace kv

namespace kv {

void BindText(QLineEdit* widget, TextBox& box, std::function<void()> changed) {
  QObject::connect(widget, &QLineEdit::textChanged, widget,
                   [&box, changed = std::move(changed)](const QString& text) {
                     box.text = text.toStdString();
                     if (changed) {
                       changed();
                     }
                   });
}

namespace {

// Enough of the end of the shown text to tell a log that was emptied and filled again.
constexpr std::size_t kTailBytes = 64;

}  // namespace

TrafficBox::TrafficBox(QWidget* parent, const char* name, const std::string& caption)
    : QPlainTextEdit(parent) {
  NameWidget(this, name, caption);
  setReadOnly(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TrafficBox::Show(const std::string& text) {
  // A CR at the very end waits for its LF, so that the pair gives one line break.
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\r') {
    --end;
  }
  if (end == shown_ && (end == 0 || text.compare(end - tail_.size(), tail_.size(), tail_) == 0)) {
    return;
  }
  const bool grown = end > shown_ && text.compare(shown_ - tail_.size(), tail_.size(), tail_) == 0;
  const std::string_view part = std::string_view(text).substr(0, end);
  if (grown) {
    Append(std::string(part.substr(shown_)));
  } else {
    Refill(std::string(part));
  }
  shown_ = end;
  const std::size_t keep = std::min(kTailBytes, end);
  tail_.assign(text, end - keep, keep);
  moveCursor(QTextCursor::End);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TrafficBox::Refill(const std::string& text) {
  setPlainText(QtUi::DisplayText(text));
}

void TrafficBox::Append(const std::string& part) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QtUi::DisplayText(part));
}

}  // namespace kv
