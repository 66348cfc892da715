#pragma once
// The state of a window's controls as plain values. Logic classes hold these as members named as
// the controls; views copy them into widgets and copy user edits back. Texts are UTF-8.

#include <cstddef>
#include <string>

namespace kv {

struct Label {
  std::string caption;
  bool visible = true;
  bool enabled = true;
};

struct TextBox {
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool has_focus = false;
  std::size_t caret = 0;  // caret position in characters
};

struct Button {
  std::string caption;
  bool enabled = true;
  bool visible = true;
  bool is_default = false;
};

struct CheckBox {
  std::string caption;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
};

// A menu entry; a switched-off entry is not visible.
struct MenuItem {
  std::string caption;
  bool enabled = true;
  bool visible = true;
};

// A progress bar with a line of text beside it (units sent, time gone, time still to go).
struct ProgressBar {
  int value = 0;
  int maximum = 0;
  std::string text;
  bool visible = true;
};

// A window's periodic timer: while enabled, the window's tick operation runs every interval
// seconds. The Qt view drives it with a QTimer; tests and kvtool call the tick themselves at the
// moments of virtual or real time they choose.
struct Timer {
  bool enabled = false;
  double interval = 1.0;  // seconds
};

}  // namespace kv
