#pragma once
// The simulated Kelvane: the device at the far end of one serial line, together with that line.
//
// Everything is timed on the caller's clock (seconds as kv::Clock::Now gives them). What the PC
// sends reaches the device one character time per byte later; what the device answers becomes
// readable a turnaround plus its own character times later. Because every byte carries its time,
// the device works out its answers when the bytes are handed over and the port only asks which
// answers are due, so virtual time (FakeClock) and real time behave the same.
//
// The device understands only what is sent with its own line settings; anything else is what a
// real device would see as garbage: it is dropped, and a half-received request with it. In the
// same way the PC receives the device's bytes only while it listens with the device's settings.
//
// Dialogue mode: "S" is a call and is answered "A"; after it one request follows, handled by the
// handler of its kind: "K" gives the identity + CR (or "N" + CR without identity). Requests this
// device does not serve (yet: "Z", "J", "P", "T", ">", "@", and any other letter) are answered
// with "R", which ends the exchange on the PC side without an acknowledgement. Outside a call
// every character but "S" is taken quietly, such as the PC's "A" and "N" after a reply.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "link/line_settings.h"
#include "sim/sim_config.h"

namespace kv {

// How much of the PC's line settings the device's side can see. On an in-process line all of
// them; on a Linux pseudo-terminal only the baud rate, odd parity and the stop bits (the terminal
// keeps neither the parity enable nor the data bits).
enum class LineSight { kFull, kBaudAndOdd };

// Whether bytes sent with `sent` reach a receiver set to `receiver`.
bool SameLine(const LineSettings& sent, const LineSettings& receiver, LineSight sight);

// The time one character takes on the line: start bit, data bits, parity bit, stop bits.
double CharacterTime(const LineSettings& line);

class SimDevice {
 public:
  enum class Mode { kDialogue };
  enum class State { kIdle, kCalled, kRequest };

  explicit SimDevice(SimConfig config, LineSight sight = LineSight::kFull);

  const SimConfig& config() const { return config_; }

  // --- The PC's end of the line ---

  // The PC opens its port at `now`. Throws PortError when the fault script says this opening
  // fails or another port is already attached. What the device sent before is gone (a port
  // starts with empty buffers), and a dropped line is up again.
  void Attach(double now);
  // The PC closes its port. Bytes already sent still reach the device.
  void Detach(double now);
  bool attached() const { return attached_; }

  // The PC sends bytes at `now` with its line settings; they go out one after the other, after
  // whatever the PC was still sending.
  void Transmit(double now, const LineSettings& line, std::string_view bytes);
  // One byte reached the device at `time` with these settings (the pty server hands over bytes
  // that have already travelled). Times must not decrease from call to call.
  void Hear(double time, const LineSettings& line, char byte);

  // What the PC reads at `now` listening with `line`: the device's bytes that are due. Bytes the
  // device sent with other settings are lost.
  Bytes Collect(double now, const LineSettings& line);
  // When the next byte of the device becomes due; nullopt when nothing is on its way.
  std::optional<double> NextOutputTime() const;
  // When the burst that starts with the next byte has fully arrived: the bytes that follow each
  // other without a pause (within two character times). A reader that wakes then takes a reply
  // sent in one piece in one read, as a port's driver hands over what came in together.
  std::optional<double> NextBurstTime() const;

  // The line has dropped (fault script) and the port has not been opened again since.
  bool LineDown(double now) const;

  // --- Inspection (tests, the pty server's log) ---

  Mode mode() const { return mode_; }
  State state() const { return state_; }
  // Steps so far: units received on the device's line.
  int steps() const { return step_; }
  // The units received on the device's line, in order; the last few thousand of them.
  const std::vector<Bytes>& units() const { return units_; }
  // Openings of the port so far.
  int openings() const { return openings_; }

 private:
  struct Output {
    double time;
    LineSettings line;
    char byte;
  };
  // What the device sends for one unit: pieces, each after a pause after the previous one.
  struct Piece {
    double pause;
    Bytes bytes;
  };
  using Reply = std::vector<Piece>;
  using Handler = Reply (SimDevice::*)(double time, const Bytes& unit);

  // The request kinds of dialogue mode: which letters take fields up to CR, and who answers.
  static bool TakesFields(char letter);
  static Handler HandlerFor(char letter);

  void HearDialogue(double time, char byte);
  void TakeUnit(double time, const Bytes& unit, Handler handler);
  void Send(double time, const Reply& reply);
  void Forget();
  const LineSettings& CurrentLine() const;

  // Handlers, one per request kind.
  Reply HandleCall(double time, const Bytes& unit);
  Reply HandleIdentity(double time, const Bytes& request);
  Reply HandleUnserved(double time, const Bytes& request);
  Reply HandleQuiet(double time, const Bytes& unit);

  SimConfig config_;
  LineSight sight_;
  Mode mode_ = Mode::kDialogue;
  State state_ = State::kIdle;
  Bytes request_;            // the request being received (kRequest)
  double last_heard_ = 0.0;  // when the last understood byte arrived

  bool attached_ = false;
  int openings_ = 0;
  int step_ = 0;
  std::vector<Bytes> units_;
  std::optional<double> dropped_at_;

  double pc_free_at_ = 0.0;      // the PC's sender is busy until then
  double device_free_at_ = 0.0;  // the device's sender is busy until then
  std::deque<Output> output_;
};

}  // namespace kv
