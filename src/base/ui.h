#pragma once

#include <string>
#include <string_view>

#include "base/event_pump.h"

namespace kv {

class Window;

// The only way logic reaches the person. Texts are UTF-8 with CR LF or CR line breaks as the
// system's messages have them. Message boxes carry the title "Kelvane" and no icon.
class Ui : public EventPump {
 public:
  virtual void Message(const std::string& text) = 0;  // OK only
  virtual bool Confirm(const std::string& text) = 0;  // OK (true) or Cancel (false)
  virtual void ShowModal(Window& window) = 0;         // returns when the window has closed
  void Pump() { Yield(0.0); }
};

// A window's logic as the Ui service sees it. ShowModal calls Load each time the window is shown
// and Activate once it is on screen; the window stays until its logic calls Close.
//
// The close box (and Escape) is an operation of the window, CloseBox. While one of the window's
// operations runs (an Operation is alive), the close box never closes the window under it: by
// default it is ignored then; a window whose running operation should stop takes it as a
// request that the operation sees at its next wait, and closes itself when the operation ends.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view Name() const = 0;
  virtual void Load() {}
  virtual void Activate() {}
  // The close box or Escape. Closes the window unless an operation runs.
  virtual void CloseBox() {
    if (!Busy()) {
      Close();
    }
  }
  void Close() { close_requested_ = true; }
  bool CloseRequested() const { return close_requested_; }
  void ClearClose() { close_requested_ = false; }
  // True while one of the window's operations runs.
  bool Busy() const { return running_ > 0; }

  // Marks an operation of the window as running for its lifetime. The views put one around every
  // operation they call; logic puts one around its long procedures, so that the rule holds when
  // the logic runs without a view (kvtool, tests).
  class Operation {
   public:
    explicit Operation(Window& window) : window_(window) { ++window_.running_; }
    ~Operation() { --window_.running_; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    Window& window_;
  };

 private:
  bool close_requested_ = false;
  int running_ = 0;
};

}  // namespace kv
