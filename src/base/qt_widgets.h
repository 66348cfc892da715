#pragma once
// What every window's view does with its widgets: name them after their controls and copy a
// control's state into its widget.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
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
// progress stay where they are; the view's own setting of the text does not reach BindText.
void Show(QLineEdit* widget, const TextBox& box);

// Hands every change of the widget's text to box, whatever made it (typing, pasting, the
// accessibility interface, a program), and then calls changed if it is given. Only the changes
// Show makes are not handed back.
void BindText(QLineEdit* widget, TextBox& box, std::function<void()> changed = {});

// A traffic box: read-only, with its vertical scroll bar always there and no line wrapping.
// The log's text only grows, is emptied or loses its oldest lines, and a window that clears its
// log at each exchange fills it with much the same lines again. So Show puts in only what is new:
// the lines after the last one that is still the same, or, when the log has as many lines as
// before and only a few of them differ, just those lines, each within its own; the box then
// repaints only the characters that changed, not the lines across the box. The lines before keep
// their layout, and the scroll bar is left alone while the number of lines stays. The caret goes
// to the end and the newest line shows.
class TrafficBox final : public QPlainTextEdit {
 public:
  TrafficBox(QWidget* parent, const char* name, const std::string& caption);
  // The log's text (UTF-8, CR LF line breaks).
  void Show(const std::string& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void PlainGlyphs();

  // Changed lines put in one by one, each within its own line; more are put in as one text.
  static constexpr qsizetype kLinesInPlace = 8;
  std::string shown_;  // the log's text as the box holds it
};

// A label for a value that changes while its window waits (the line a probe tries, a reading).
// It shows its text as plain text, as it stands. A one-line text is laid out when it is new, not
// at every paint: the layouts of the last few texts are kept for all value labels of the program,
// for the place on the screen they were laid out for, so the values that come back in turn, and
// a window made anew at each showing (the connection test), find theirs. The label paints its own
// background, so its window's background is not painted again beneath it. Other texts are drawn
// as any label draws them.
class ValueLabel final : public QLabel {
 public:
  explicit ValueLabel(QWidget* parent);
  // How many texts value labels have laid out so far, in the whole program.
  static std::uint64_t LayoutsMade();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The style for a text box whose value changes while its window waits (a reading shown every
// second): the application's style, with the box's frame and background drawn once for each
// size, state and palette and then copied from a cache. Fusion draws that frame antialiased,
// which is most of what repainting such a box costs. The same pixels as the style's own.
QStyle* CachedFrameStyle();

// Show, but only when the control changed since it was shown last.
template <class W, class Control>
void Show(W* widget, const Control& control, Rendered<Control>& shown) {
  if (shown.Changed(control)) {
    Show(widget, control);
  }
}

}  // namespace kv
