#pragma once
// The update line between the PC's port and a device, with faults put on it: bits flipped,
// bytes dropped or garbled, a unit held back until near its wait's deadline, the line dropped, or
// a device's answer replaced by other bytes. The line knows the units of the update protocol from
// what the PC writes: the announcement "S" of a block, the block's frame (letter, 0x13, 0x58,
// ...), the switch-over request; what the device sends after a unit answers it. It records, per
// block, the frame as the PC wrote it, the device's own answers and what the PC was given, so a
// test can hold the outcome against what really happened on the device's side.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/errors.h"
#include "link/comm_control.h"

namespace kv::test {

// The unit a fault strikes. A block's announcement and frame go from the PC to the device, its
// admission and reply come back.
enum class LinePhase {
  kAnnouncement,
  kAdmission,
  kFrame,
  kReply,
  kSwitchOverRequest,  // "S@UPDATEREQ" + CR (block is ignored)
  kSwitchOverAck,      // the device's acknowledgement (block is ignored)
};

enum class LineFaultKind {
  kBitFlip,  // one bit of one byte
  kDrop,     // one byte left out
  kGarble,   // one byte replaced
  kDelay,    // an answer held back until `delay` after the PC's unit it answers
  kDropLine  // every port operation from the unit on fails until the port is opened again
};

struct LineFault {
  LineFaultKind kind = LineFaultKind::kBitFlip;
  LinePhase phase = LinePhase::kFrame;
  int block = 0;            // counted from 0 over the announcements of the PC's port
  std::size_t byte = 0;     // which byte, modulo the unit's length
  int bit = 0;              // kBitFlip
  unsigned char value = 0;  // kGarble: the byte put in (a value equal to the old one is xor 0x80)
  double delay = 0.0;       // kDelay: seconds after the PC's unit
};

// What happened to one block on the line.
struct BlockRecord {
  Bytes frame;                           // as the PC wrote it (empty while only announced)
  Bytes device_admission;                // the device's own bytes after the announcement
  Bytes device_reply;                    // the device's own bytes after the frame
  std::optional<Bytes> given_admission;  // the first bytes the PC read after the announcement
  std::optional<Bytes> given_reply;      // the first bytes the PC read after the frame
  double frame_time = 0.0;
  std::optional<double> given_reply_time;
  char Letter() const { return frame.empty() ? '\0' : frame[0]; }
};

// What the PC gets in one answer phase: these bytes in place of the device's answer, or (bytes
// nullopt) the device's own answer held back; either comes `delay` after the PC's unit.
struct ReplacedAnswer {
  std::optional<Bytes> bytes;
  double delay = 0.0;
};

class FaultyLine final : public CommControl {
 public:
  FaultyLine(CommControl& inner, Clock& clock) : inner_(inner), clock_(clock) {}

  void SetSettings(std::string_view settings) override { inner_.SetSettings(settings); }
  void SetCommPort(int port) override { inner_.SetCommPort(port); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Open() override {
    inner_.Open();
    // A port opened anew starts with empty buffers; what is still on its way (the switch-over's
    // acknowledgement comes after the reopening) arrives at the new one.
    line_down_ = false;
    const double now = clock_.Now();
    while (!late_.empty() && late_.front().first < now) {
      late_.pop_front();
    }
  }
  void Close() override { inner_.Close(); }

  void Write(std::string_view bytes) override {
    RequireLine();
    Bytes unit(bytes);
    const double now = clock_.Now();
    LinePhase phase = LinePhase::kFrame;
    bool known = true;
    if (unit == "S") {
      blocks.emplace_back();
      phase = LinePhase::kAnnouncement;
      answering_ = LinePhase::kAdmission;
    } else if (IsFrame(unit) && !blocks.empty()) {
      blocks.back().frame = unit;
      blocks.back().frame_time = now;
      phase = LinePhase::kFrame;
      answering_ = LinePhase::kReply;
    } else if (unit.rfind("S@UPDATEREQ", 0) == 0) {
      phase = LinePhase::kSwitchOverRequest;
      answering_ = LinePhase::kSwitchOverAck;
      switch_over_ack.reset();
    } else {
      known = false;
      answering_.reset();
    }
    phase_given_ = false;
    release_at_.reset();
    swallow_ = false;
    if (known && answering_) {
      StartAnswer(now);
    }
    if (known) {
      if (const LineFault* fault = Find(phase)) {
        if (fault->kind == LineFaultKind::kDropLine) {
          line_down_ = true;
          ++faults_struck;
          throw PortError("faulty line: dropped");
        }
        if (Mutate(*fault, unit)) {
          ++faults_struck;
        }
      }
    }
    inner_.Write(unit);
  }

  Bytes ReadAll() override {
    RequireLine();
    Bytes raw = inner_.ReadAll();
    const double now = clock_.Now();
    if (!raw.empty() && answering_) {
      DeviceAnswer() += raw;
    }
    if (swallow_) {
      // The device's bytes of this phase give way to the replacement.
      raw.clear();
    } else if (release_at_) {
      if (!raw.empty()) {
        Later(*release_at_, raw);
      }
      raw.clear();
    } else if (!raw.empty() && answering_ && !phase_given_) {
      if (const LineFault* fault = Find(*answering_)) {
        if (fault->kind == LineFaultKind::kDropLine) {
          line_down_ = true;
          ++faults_struck;
          throw PortError("faulty line: dropped");
        }
        if (Mutate(*fault, raw)) {
          ++faults_struck;
        }
      }
    }
    // Bytes held back or put in earlier come first, once their time has come.
    Bytes out;
    while (!late_.empty() && late_.front().first <= now) {
      out += late_.front().second;
      late_.pop_front();
    }
    out += raw;
    if (!out.empty() && answering_ && !phase_given_) {
      phase_given_ = true;
      Given(out, now);
    }
    return out;
  }

  void SetDtr(bool on) override { inner_.SetDtr(on); }

  std::optional<double> NextArrival() const override {
    if (line_down_) {
      return std::nullopt;
    }
    std::optional<double> next = inner_.NextArrival();
    if (next && release_at_) {
      next = std::max(*next, *release_at_);
    }
    if (!late_.empty() && (!next || late_.front().first < *next)) {
      next = late_.front().first;
    }
    return next;
  }

  // The faults of the run; each strikes once, at its block and phase.
  std::vector<LineFault> faults;
  // Asked at the start of every answer phase (the faults' delays are not looked at then): what
  // the PC gets, or nullopt to let the device's answer through. `block` is -1 for the
  // switch-over.
  std::function<std::optional<ReplacedAnswer>(LinePhase phase, int block)> replace;

  std::vector<BlockRecord> blocks;
  std::optional<Bytes> switch_over_ack;  // what the PC was given after the request
  int faults_struck = 0;
  int answers_replaced = 0;  // by `replace`

 private:
  static bool IsFrame(const Bytes& unit) {
    return unit.size() >= 8 && Byte(unit[1]) == 0x13 && Byte(unit[2]) == 0x58 &&
           Byte(unit[3]) == 0x00;
  }

  int CurrentBlock() const { return static_cast<int>(blocks.size()) - 1; }

  void RequireLine() const {
    if (line_down_) {
      throw PortError("faulty line: dropped");
    }
  }

  const LineFault* Find(LinePhase phase) {
    struck_.resize(std::max(struck_.size(), faults.size()), false);
    const bool switch_over =
        phase == LinePhase::kSwitchOverRequest || phase == LinePhase::kSwitchOverAck;
    for (std::size_t i = 0; i < faults.size(); ++i) {
      const LineFault& f = faults[i];
      if (f.phase == phase && (switch_over || f.block == CurrentBlock()) && !struck_[i]) {
        struck_[i] = true;
        return &f;
      }
    }
    return nullptr;
  }

  // Applies a byte fault; false when the unit is empty or the fault is no byte fault.
  static bool Mutate(const LineFault& fault, Bytes& unit) {
    if (unit.empty()) {
      return false;
    }
    const std::size_t at = fault.byte % unit.size();
    switch (fault.kind) {
      case LineFaultKind::kBitFlip:
        unit[at] = Char(Byte(unit[at]) ^ (1u << (fault.bit & 7)));
        return true;
      case LineFaultKind::kDrop:
        unit.erase(at, 1);
        return true;
      case LineFaultKind::kGarble:
        unit[at] = Char(fault.value == Byte(unit[at]) ? fault.value ^ 0x80u : fault.value);
        return true;
      case LineFaultKind::kDelay:
      case LineFaultKind::kDropLine:
        break;
    }
    return false;
  }

  // A new answer phase begins at `now`: a delay or a replacement may take it over.
  void StartAnswer(double now) {
    struck_.resize(std::max(struck_.size(), faults.size()), false);
    const bool switch_over = *answering_ == LinePhase::kSwitchOverAck;
    if (replace) {
      if (auto answer = replace(*answering_, switch_over ? -1 : CurrentBlock())) {
        if (answer->bytes) {
          swallow_ = true;
          if (!answer->bytes->empty()) {
            Later(now + answer->delay, std::move(*answer->bytes));
          }
          ++answers_replaced;
        } else if (answer->delay > 0.0) {
          release_at_ = now + answer->delay;
        }
        return;
      }
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
      const LineFault& f = faults[i];
      if (f.kind == LineFaultKind::kDelay && f.phase == *answering_ && !struck_[i] &&
          (switch_over || f.block == CurrentBlock())) {
        struck_[i] = true;
        ++faults_struck;
        release_at_ = now + f.delay;
        return;
      }
    }
  }

  // Bytes that become readable at `time`, after those due no later.
  void Later(double time, Bytes bytes) {
    auto at = late_.begin();
    while (at != late_.end() && at->first <= time) {
      ++at;
    }
    late_.insert(at, {time, std::move(bytes)});
  }

  Bytes& DeviceAnswer() {
    if (*answering_ == LinePhase::kSwitchOverAck || blocks.empty()) {
      return device_switch_over_;
    }
    return *answering_ == LinePhase::kAdmission ? blocks.back().device_admission
                                                : blocks.back().device_reply;
  }

  void Given(const Bytes& bytes, double now) {
    if (*answering_ == LinePhase::kSwitchOverAck || blocks.empty()) {
      switch_over_ack = bytes;
    } else if (*answering_ == LinePhase::kAdmission) {
      blocks.back().given_admission = bytes;
    } else {
      blocks.back().given_reply = bytes;
      blocks.back().given_reply_time = now;
    }
  }

  CommControl& inner_;
  Clock& clock_;
  bool line_down_ = false;
  std::optional<LinePhase> answering_;  // the answer phase the device's bytes belong to
  bool phase_given_ = false;            // the PC has been given the first bytes of it
  std::optional<double> release_at_;    // the device's bytes of this phase are held until then
  bool swallow_ = false;                // the device's bytes of this phase are replaced
  std::deque<std::pair<double, Bytes>> late_;  // bytes readable from a time on, in order
  std::vector<bool> struck_;
  Bytes device_switch_over_;
};

}  // namespace kv::test
