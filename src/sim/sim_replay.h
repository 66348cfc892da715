#pragma once
// A replayed line trace: the device a trace recorded, played back to the PC (docs/trace.md).
//
//   sim:replay?file=FILE[&fast]   in process (the port map's "sim:" names)
//   kelvane-sim --replay FILE [--fast]   on a pseudo-terminal
//
// The replay expects the PC's writes, on the line settings the trace had for them, in the order
// of the trace, byte for byte, however the PC splits them into writes. Once a write of the trace
// has arrived whole, the device's bytes that followed it in the trace are sent, each as long after
// that write as in the trace (with fast: at once), and a port error the trace shows there drops
// the line with the trace's message (an error while the trace's port was closed makes the next
// opening fail). Openings, closings and DTR are not compared: a pseudo-terminal does not show
// them.
//
// The first byte or line setting that departs from the trace is reported once, as
//   Abweichung bei Ereignis 412 (12.301 s): erwartet tx 50 12 00 …, erhalten tx 50 13 00 …
// and from then on the replay answers nothing.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/trace_format.h"
#include "sim/sim_device.h"
#include "sim/sim_peer.h"

namespace kv {

class ReplayDevice final : public SimPeer {
 public:
  using Report = std::function<void(const std::string& message)>;

  ReplayDevice(Trace trace, bool fast, LineSight sight, Report report);

  // Reads the trace; throws PortError ("Aufzeichnung unlesbar: ...") when it cannot.
  static Trace ReadTraceFile(const std::string& path);

  // The replay starts at `now`: the device's bytes before the PC's first write are timed from
  // here. The first opening starts it too, if nothing did before.
  void Start(double now);

  void Attach(double now) override;
  void Detach(double now) override;
  bool attached() const override { return attached_; }
  void Transmit(double now, const LineSettings& line, std::string_view bytes) override;
  void Hear(double time, const LineSettings& line, char byte) override;
  // Taken as one piece, so a difference shows the bytes that followed it too.
  void HearRun(double first, double step, const LineSettings& line,
               std::string_view bytes) override;
  Bytes Collect(double now, const LineSettings& line) override;
  std::optional<double> NextBurstTime() const override;
  bool LineDown(double now) const override;
  std::string LineDownText() const override { return drop_text_; }
  void SetDtr(double /*now*/, bool /*on*/) override {}
  LineSettings SwitchOverLine() const override { return line_; }

  // Every write of the trace arrived as recorded and every device byte has been collected.
  bool Finished() const;
  // The report of the first difference, once there was one.
  const std::optional<std::string>& difference() const { return difference_; }
  // When the PC's last byte arrived (or the replay started).
  double last_heard() const { return last_heard_; }
  // Where the replay stands, for a replay that ends early: the next event it waits for.
  std::string Waiting() const;

 private:
  struct Output {
    double due;
    Bytes bytes;
  };
  // Byte i of bytes arrived at first + i * step.
  void Receive(double first, double step, const LineSettings& line, std::string_view bytes);
  void Advance();
  void Differ(std::size_t event, std::string expected, std::string got);
  double DueOf(const TraceEvent& event) const;

  Trace trace_;
  bool fast_;
  LineSight sight_;
  Report report_;
  bool started_ = false;
  bool attached_ = false;
  std::size_t next_ = 0;        // the next event of the trace not yet played
  std::size_t tx_done_ = 0;     // bytes of the awaited write that arrived
  std::size_t line_event_ = 0;  // the line event in force, 1-based; 0: none yet
  LineSettings line_;
  bool trace_port_open_ = false;
  double anchor_ = 0.0;        // when the write the device's next bytes answer arrived
  double anchor_trace_ = 0.0;  // that write's time in the trace
  double last_heard_ = 0.0;
  std::deque<Output> output_;
  std::deque<std::string> open_failures_;  // openings the trace saw fail, still to come
  std::optional<double> drop_at_;
  std::string drop_text_;
  std::optional<std::string> difference_;
};

// True for "sim:replay" names.
bool IsReplayName(std::string_view name);
// Why a "sim:replay" name is malformed; nullopt when it is well-formed.
std::optional<std::string> ReplayNameProblem(std::string_view name);
// The replay of a "sim:replay?file=FILE[&fast]" name, reporting to standard error. Throws
// PortError for a malformed name or an unreadable trace.
std::unique_ptr<ReplayDevice> OpenReplay(std::string_view name);

}  // namespace kv
