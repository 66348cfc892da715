#pragma once
// The state of a window's controls as plain values. Logic classes hold these as members named as
// the controls; views copy them into widgets and copy user edits back. Texts are UTF-8. Controls
// compare equal when every field does, so a view can tell whether a control changed since it was
// last shown.

#include <cstddef>
#include <string>

namespace kv {

struct Label {
  std::string caption;
  bool visible = true;
  bool enabled = true;
  bool operator==(const Label&) const = default;
};

struct TextBox {
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool has_focus = false;
  std::size_t caret = 0;  // caret position in characters
  bool operator==(const TextBox&) const = default;
};

struct Button {
  std::string caption;
  bool enabled = true;
  bool visible = true;
  bool is_default = false;
  bool operator==(const Button&) const = default;
};

struct CheckBox {
  std::string caption;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  bool operator==(const CheckBox&) const = default;
};

// A menu entry; a switched-off entry is not visible. The tip is shown as tool tip and status tip
// ("" for none).
struct MenuItem {
  std::string caption;
  bool enabled = true;
  bool visible = true;
  std::string tip{};
  bool operator==(const MenuItem&) const = default;
};

// A progress bar with a line of text beside it (units sent, time gone, time still to go).
struct ProgressBar {
  int value = 0;
  int maximum = 0;
  std::string text;
  bool visible = true;
  bool operator==(const ProgressBar&) const = default;
};

// A window's periodic timer: while enabled, the window's tick operation runs every interval
// seconds. The Qt view drives it with a QTimer; tests and kvtool call the tick themselves at the
// moments of virtual or real time they choose.
struct Timer {
  bool enabled = false;
  double interval = 1.0;  // seconds
};

}  // namespace kv
