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
// and Activate once it is on screen; the logic ends a modal showing with Close.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view Name() const = 0;
  virtual void Load() {}
  virtual void Activate() {}
  void Close() { close_requested_ = true; }
  bool CloseRequested() const { return close_requested_; }
  void ClearClose() { close_requested_ = false; }

 private:
  bool close_requested_ = false;
};

}  // namespace kv
