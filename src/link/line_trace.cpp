/*
 * Records port events as text lines in a size-limited file. TracingOpener wraps each control it
 * gets in a TracingComm, which forwards the calls and hands what happened to LineTrace::Record.
 * Lines collect in a buffer that Flush appends to the file; a null file_ means the trace is off,
 * and Record and Flush then do nothing. TraceFlushingPump keeps old lines from waiting through
 * long sleeps.
 */
#include "link/line_trace.h"

#include <algorithm>
#include <utility>

#include "base/errors.h"
#include "base/version.h"

namespace kv {

LineTrace::LineTrace(const std::string& path, Clock& clock, std::string_view program,
                     FailureReport on_failure)
    : clock_(clock), on_failure_(std::move(on_failure)) {
  try {
    // A new trace replaces an old one; from then on it only grows, in whole lines.
    WriteFileAtomically(path, Bytes());
    file_ = std::make_unique<AppendFile>(path);
    start_ = clock_.Now();
    // Buffered like every line: a file that takes nothing shows at the first flush.
    buffer_ = TraceHeader(program, kProgramVersion, clock_.LocalTime());
    buffered_since_ = start_;
    total_ = buffer_.size();
  } catch (const FileError& e) {
    Fail(e.what());
  }
}

LineTrace::~LineTrace() {
  // This last flush can still fail and call on_failure, so what the callback uses must outlive the
  // trace. A failure also resets file_, hence the check after it.
  Flush();
  if (file_) {
    file_->Close();
  }
}

std::string LineTrace::FailureText(const std::string& why) {
  return "Leitungsmitschnitt beendet: " + why;
}

void LineTrace::Fail(const std::string& why) {
  // The trace is switched off before the report, so a Record made from inside the callback returns
  // at once.
  file_.reset();
  buffer_.clear();
  buffered_since_.reset();
  if (on_failure_) {
    on_failure_(FailureText(why));
  }
}

void LineTrace::Record(TraceKind kind, std::string_view text, std::string_view bytes) {
  if (!file_) {
    return;
  }
  const double now = clock_.Now();
  TraceEvent event;
  event.time = now - start_;
  event.kind = kind;
  event.text = std::string(text);
  event.bytes = Bytes(bytes);
  std::string line = FormatTraceEvent(event);
  // The line that would pass the limit is dropped and a "cut" event takes its place. Ending this
  // way is no failure, so on_failure is not called for it.
  if (total_ + line.size() > kMaxTraceSize) {
    event = TraceEvent{event.time, TraceKind::kCut, {}, {}};
    buffer_ += FormatTraceEvent(event);
    Flush();
    file_.reset();
    return;
  }
  total_ += line.size();
  buffer_ += line;
  // Set only by the first line after a flush, so the age is that of the oldest line and steady
  // traffic cannot put the flush off.
  if (!buffered_since_) {
    buffered_since_ = now;
  }
  if (buffer_.size() >= kBufferSize) {
    Flush();
  }
}

void LineTrace::Flush() {
  if (!file_ || buffer_.empty()) {
    return;
  }
  try {
    file_->Append(buffer_);
    buffer_.clear();
    buffered_since_.reset();
  } catch (const FileError& e) {
    Fail(e.what());
  }
}

void LineTrace::FlushIfDue() {
  if (buffered_since_ && clock_.Now() - *buffered_since_ >= kFlushAge) {
    Flush();
  }
}

TracingComm::TracingComm(std::unique_ptr<CommControl> inner, std::string device, LineTrace& trace)
    : inner_(std::move(inner)), device_(std::move(device)), trace_(trace) {}

template <typename Call>
auto TracingComm::Traced(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const PortError& e) {
    trace_.Record(TraceKind::kError, e.what());
    throw;
  }
}

void TracingComm::SetSettings(std::string_view settings) {
  // A change on a closed port is not recorded here, since Open writes the settings then in force.
  // settings_ is updated after the call, so a refused text is not remembered.
  const bool open = inner_->IsOpen();
  Traced([&] { inner_->SetSettings(settings); });
  if (open && settings != settings_) {
    trace_.Record(TraceKind::kLine, settings);
  }
  settings_ = std::string(settings);
}

void TracingComm::SetCommPort(int port) {
  Traced([&] { inner_->SetCommPort(port); });
  port_ = port;
}

void TracingComm::Open() {
  Traced([&] { inner_->Open(); });
  trace_.Record(TraceKind::kOpen, "COM" + std::to_string(port_) + " " + device_);
  trace_.Record(TraceKind::kLine, settings_);
}

void TracingComm::Close() {
  // Asked before closing, as afterwards the answer would be lost; closing a closed port leaves no
  // event.
  const bool was_open = inner_->IsOpen();
  Traced([&] { inner_->Close(); });
  if (was_open) {
    trace_.Record(TraceKind::kClose);
  }
  trace_.Flush();
}

void TracingComm::Write(std::string_view bytes) {
  // Noted before the bytes go: a write returns only once they have left the port.
  trace_.Record(TraceKind::kTx, {}, bytes);
  Traced([&] { inner_->Write(bytes); });
}

Bytes TracingComm::ReadAll() {
  Bytes got = Traced([&] { return inner_->ReadAll(); });
  if (!got.empty()) {
    trace_.Record(TraceKind::kRx, {}, got);
  }
  // Reached on empty reads too, so polling a silent line still gets old lines written.
  trace_.FlushIfDue();
  return got;
}

void TracingComm::SetDtr(bool on) {
  Traced([&] { inner_->SetDtr(on); });
  if (inner_->IsOpen()) {
    trace_.Record(TraceKind::kDtr, on ? "1" : "0");
  }
}

CommOpener TracingOpener(CommOpener opener, LineTrace& trace) {
  // The trace is held by reference and must outlive this opener and the controls it makes.
  return [opener = std::move(opener), &trace](const std::string& device) {
    std::unique_ptr<CommControl> inner;
    try {
      inner = opener(device);
    } catch (const PortError& e) {
      trace.Record(TraceKind::kError, e.what());
      throw;
    }
    // A null control is passed on unwrapped, so the caller can still test for it.
    if (!inner) {
      return inner;
    }
    return std::unique_ptr<CommControl>(
        std::make_unique<TracingComm>(std::move(inner), device, trace));
  };
}

void TraceFlushingPump::Yield(double max_sleep_seconds) {
  if (trace_ == nullptr || !trace_->active()) {
    inner_.Yield(max_sleep_seconds);
    return;
  }
  // A request for 2 s is passed on as 0.25 s, so callers must expect to wake early and wait again.
  inner_.Yield(std::min(max_sleep_seconds, kMaxSleep));
  trace_->FlushIfDue();
}

}  // namespace kv
