#pragma once
// Serves a simulated Kelvane on a pseudo-terminal (POSIX only), so that a program opens it as
// an ordinary serial port. The device reads the line settings the program applied from the
// terminal itself. A Linux pseudo-terminal keeps the baud rate, odd parity (PARODD) and the stop
// bits of those settings, but neither the parity enable (PARENB) nor the data bits, so the
// device tells lines apart by baud rate and odd parity alone (LineSight::kBaudAndOdd): even
// parity and no parity look the same, and so do 7 and 8 data bits.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/clock.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"

namespace kv {

class PtyServer {
 public:
  // Opens the pseudo-terminal at once; throws PortError when that fails.
  PtyServer(SimConfig config, Clock& clock);
  // Serves a peer of the caller's (a replay), which must see the line as a pseudo-terminal
  // shows it (LineSight::kBaudAndOdd).
  PtyServer(SimPeer& peer, Clock& clock);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // With line time on, the bytes a program writes reach the device one character time after
  // the other, as on a serial line, instead of all at the moment they are read, and an answer
  // goes out at the moment it is due (the poll asks for the kernel's least timer slack); the
  // device's answers take their character times either way.
  void EmulateLineTime(bool on) { line_time_ = on; }
  // Every unit the device takes is written to `log` with its step and the line it came on.
  void LogUnits(std::ostream* log) { log_ = log; }

  // The path a program opens, such as /dev/pts/7.
  const std::string& path() const { return path_; }
  // The simulated Kelvane served (the first constructor only).
  SimDevice& device() { return *own_device_; }
  // A program has the terminal open with its settings: the terminal is not at the idle speed a
  // closing program leaves behind.
  bool ProgramHasLine() const;

  // Serves until stop() returns true; stop is asked after every wake-up. The wait between
  // wake-ups is a poll on the terminal with a time-out up to the device's next due byte (at most
  // max_wait seconds), during which SIGTERM and SIGINT are let through; the caller's handlers
  // decide what they mean. When the fault script drops the line, a new terminal is served and
  // the old one closed; on_new_path is called with the new path before the old one closes.
  void Serve(const std::function<bool()>& stop,
             const std::function<void(const std::string&)>& on_new_path, double max_wait = 1.0);

 private:
  void OpenTerminal();
  void CloseTerminal();
  LineSettings SeenLine() const;
  void ReadIncoming();
  void WriteDue();
  void LogUnit(const LineSettings& line) const;

  std::unique_ptr<SimDevice> own_device_;
  SimPeer& device_;
  Clock& clock_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the terminal survives the program closing its side
  std::string path_;
  std::optional<LineSettings> program_line_;  // the settings of the last bytes read
  bool line_time_ = false;
  std::ostream* log_ = nullptr;
  double incoming_free_at_ = 0.0;  // with line time: the last byte heard so far arrives then
};

}  // namespace kv
