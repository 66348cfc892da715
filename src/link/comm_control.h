#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kv {

// Our own serial port control: the few properties the program uses of a serial line. Every
// failure is thrown as PortError. Implementations: the Qt serial port, the in-process simulated
// device, and the test fake.
class CommControl {
 public:
  virtual ~CommControl() = default;
  // Line settings text such as "9600,O,7,1" or "19200,n,8,1"; takes effect at once when open.
  virtual void SetSettings(std::string_view settings) = 0;
  // Port number, 1 for COM1. Changing it while the port is open fails.
  virtual void SetCommPort(int port) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;  // never fails when closed
  // Returns once the bytes have left the port, so a following Close or settings change cannot
  // cut them off.
  virtual void Write(std::string_view bytes) = 0;
  // Everything received since the last read; empty when nothing came.
  virtual Bytes ReadAll() = 0;
  virtual void SetDtr(bool on) = 0;
  // When the next received byte becomes readable, on the clock the port was made with; nullopt
  // when nothing is on its way that the port knows of. A real port answers nullopt: its data
  // notifier wakes the event loop. The in-process device knows when its answer is due, so a wait
  // can sleep exactly until then.
  virtual std::optional<double> NextArrival() const { return std::nullopt; }
  // Whether the control may be opened again once closed, so that the next opening of the same
  // device takes it instead of a new one. A real port's control holds nothing while closed (no
  // handle, no lock), and making it anew at every exchange costs more than the exchange's waits.
  virtual bool Reopenable() const { return false; }
};

}  // namespace kv
