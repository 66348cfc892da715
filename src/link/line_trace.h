#pragma once
// The line trace: every event on the port controls of a run written to one file, for a fault
// at a customer's site to be read and replayed in the workshop (docs/trace.md).
//
//   LineTrace trace(path, clock, "kvtool", on_failure);   // replaces an old file
//   RoutedComm due(ports, TracingOpener(opener, trace)); // every control it opens is traced
//
// The procedures do not know it is there: TracingComm passes every call through unchanged and
// notes what happened. The file is written through a buffer, in whole lines, flushed at every
// closing of a port and whenever FlushIfDue finds the oldest unwritten line half a second old,
// so a killed program loses less than a second. A trace that cannot be written stops with one
// call of on_failure and never disturbs the procedure; past kMaxTraceSize it ends with "cut".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/event_pump.h"
#include "base/file_io.h"
#include "base/trace_format.h"
#include "link/comm_control.h"

namespace kv {

class LineTrace {
 public:
  using FailureReport = std::function<void(const std::string& message)>;

  // Starts the trace at once: the file is made (replacing an old one) and its first line
  // buffered. When the file cannot be made, on_failure is called before this returns and the
  // trace stays off.
  LineTrace(const std::string& path, Clock& clock, std::string_view program,
            FailureReport on_failure);
  ~LineTrace();
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;

  bool active() const { return file_ != nullptr; }

  void Record(TraceKind kind, std::string_view text = {}, std::string_view bytes = {});
  // Writes out what is buffered.
  void Flush();
  // Flushes when the oldest buffered line has waited kFlushAge; called from the port controls
  // and from the program's timer.
  void FlushIfDue();

  static constexpr std::size_t kMaxTraceSize = 64u << 20;
  static constexpr double kFlushAge = 0.5;
  // The buffer is written out at this size whatever its age, so it never grows large.
  static constexpr std::size_t kBufferSize = 64u << 10;

  // The message on_failure gets for a trace that could not be written.
  static std::string FailureText(const std::string& why);

 private:
  void Fail(const std::string& why);

  Clock& clock_;
  FailureReport on_failure_;
  std::unique_ptr<AppendFile> file_;
  double start_ = 0.0;
  std::string buffer_;
  std::optional<double> buffered_since_;
  std::size_t total_ = 0;  // written and buffered
};

// A port control that passes everything to the one it wraps and records it in the trace: the
// opening with the COM name and the device, the line settings at the opening and every change
// while open, writes, reads that returned bytes, DTR, the closing and every PortError.
class TracingComm final : public CommControl {
 public:
  TracingComm(std::unique_ptr<CommControl> inner, std::string device, LineTrace& trace);

  void SetSettings(std::string_view settings) override;
  void SetCommPort(int port) override;
  bool IsOpen() const override { return inner_->IsOpen(); }
  void Open() override;
  void Close() override;
  void Write(std::string_view bytes) override;
  Bytes ReadAll() override;
  void SetDtr(bool on) override;
  std::optional<double> NextArrival() const override { return inner_->NextArrival(); }
  bool Reopenable() const override { return inner_->Reopenable(); }

 private:
  template <typename Call>
  auto Traced(Call call) -> decltype(call());

  std::unique_ptr<CommControl> inner_;
  std::string device_;
  LineTrace& trace_;
  std::string settings_;
  int port_ = 1;
};

// The opener that wraps every control `opener` makes in a TracingComm on `trace`; a PortError
// of the opener itself is recorded too.
using CommOpener = std::function<std::unique_ptr<CommControl>(const std::string& device)>;
CommOpener TracingOpener(CommOpener opener, LineTrace& trace);

// The event pump of a traced run without a timer of its own (kvtool): no sleep lasts longer than
// a quarter of a second, and after each the trace flushes when due, so a long silent wait does
// not hold back lines already buffered.
class TraceFlushingPump final : public EventPump {
 public:
  TraceFlushingPump(EventPump& inner, LineTrace* trace) : inner_(inner), trace_(trace) {}
  void Yield(double max_sleep_seconds) override;

  static constexpr double kMaxSleep = 0.25;

 private:
  EventPump& inner_;
  LineTrace* trace_;
};

}  // namespace kv
