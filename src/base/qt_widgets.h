#pragma once
// What every window's view does with its widgets: name them after their controls and copy a
// control's state into its widget.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "base/controls.h"
#include "base/qt_ui.h"

namespace kv {

// The control name as objectName and accessible description, the German caption (the control's
// own or its label's) as accessible name.
void NameWidget(QWidget* widget, const char* name, const std::string& caption);

// NameWidget for a widget just made, e.g. `Named(new QLabel(this), "Label1",
// logic.Label1.caption)`.
template <class W>
W* Named(W* widget, const char* name, const std::string& caption) {
  NameWidget(widget, name, caption);
  return widget;
}

// Caption, enabled, visible and whether Enter presses it.
void Show(QPushButton* widget, const Button& button);
// Caption, enabled, visible.
void Show(QLabel* widget, const Label& label);
// Caption, check mark, enabled, visible.
void Show(QCheckBox* widget, const CheckBox& box);
// Text, enabled, visible. The text is set only when it differs, so the caret and an edit in
// progress stay where they are.
void Show(QLineEdit* widget, const TextBox& box);

// Show, but only when the control changed since it was shown last.
template <class W, class Control>
void Show(W* widget, const Control& control, Rendered<Control>& shown) {
  if (shown.Changed(control)) {
    Show(widget, control);
  }
}

}  // namespace kv
