/*
 * Plays the device's side of the serial line on a time scale the caller supplies; no clock is read
 * here. Bytes from the PC go through Transmit and Hear to the current mode's hear function, which
 * gathers them into units. TakeUnit counts each unit as a step, runs its handler and lets the
 * fault script alter the reply, and Send queues the result as timed bursts that Collect hands out
 * once they are due. state_ and unit_ track a half-received unit, mode_ picks the line the device
 * uses, and device_free_at_ keeps answers from overlapping.
 */
#include "sim/sim_device.h"

#include <algorithm>
#include <iterator>

#include "base/errors.h"

namespace kv {
namespace {

// A request that never ends with CR is forgotten at this length, as a device's buffer is small.
constexpr std::size_t kLongestRequest = 256;
// The unit log keeps this many and then drops the older half, so a long run stays small.
constexpr std::size_t kUnitLogSize = 4096;

const SimFault* FaultAt(const std::vector<SimFault>& faults, SimFaultKind kind, int step) {
  return FindFault(faults, kind, step);
}

}  // namespace

// kBaudAndOdd asks only whether both parities are odd or both are not: 19200,E,7,1 then matches
// 19200,N,8,1, which the full comparison rejects.
bool SameLine(const LineSettings& sent, const LineSettings& receiver, LineSight sight) {
  if (sent.baud != receiver.baud || sent.stop_bits != receiver.stop_bits) {
    return false;
  }
  if (sight == LineSight::kBaudAndOdd) {
    return (sent.parity == 'O') == (receiver.parity == 'O');
  }
  return sent.parity == receiver.parity && sent.data_bits == receiver.data_bits;
}

// --- Modes and request kinds ---

const SimDevice::ModeRole& SimDevice::RoleOf(Mode mode) {
  static const ModeRole kModes[] = {
      {Mode::kDialogue, &SimDevice::HearDialogue, std::nullopt, "R"},
      {Mode::kUpdate, &SimDevice::HearUpdate, LineSettings{19200, 'N', 8, 1}, "N"},
      {Mode::kModem, &SimDevice::HearModem, std::nullopt, "R"},
  };
  for (const ModeRole& role : kModes) {
    if (role.mode == mode) {
      return role;
    }
  }
  return kModes[0];
}

SimDevice::Mode SimDevice::StartMode(const SimConfig& config) {
  if (config.model == SimModel::kModem) {
    return Mode::kModem;
  }
  return config.starts_in_update_mode ? Mode::kUpdate : Mode::kDialogue;
}

// A length of 0 means the request runs up to a CR; any other length counts its characters, the
// letter included. The pointer leads into a static table and stays valid.
const SimDevice::Request* SimDevice::DialogueRequest(char letter) {
  static const Request kDialogueRequests[] = {
      {'S', 1, &SimDevice::HandleCall},
      {'K', 1, &SimDevice::HandleIdentity},
      {'@', 0, &SimDevice::HandleUpdateRequest},
      // The PC's acknowledgement or its "no": nothing to answer.
      {'A', 1, &SimDevice::HandleQuiet},
      {'N', 1, &SimDevice::HandleQuiet},
      {'Z', 0, &SimDevice::HandleValueQuery},
      {'J', 0, &SimDevice::HandleValueQuery},
      {'P', 1, &SimDevice::HandleCollectiveQuery},
      {'T', 1, &SimDevice::HandleTimeQuery},
      {'>', 3, &SimDevice::HandlePowerStatus},
  };
  for (const Request& request : kDialogueRequests) {
    if (request.letter == letter) {
      return &request;
    }
  }
  return nullptr;
}

SimDevice::SimDevice(SimConfig config, LineSight sight)
    : config_(std::move(config)),
      sight_(sight),
      mode_(StartMode(config_)),
      table_memory_(kSimTableMemorySize, Char(255)),
      program_memory_(ProgramMemorySize(config_.model), Char(255)) {
  // A device that works: its program carries the right checksum.
  const std::size_t size = program_memory_.size();
  // The sum starts at the model's seed, covers all but the last two bytes and is stored low byte
  // first. Four bytes of 255 with seed 1 would give 1 + 255 + 255 = 511, stored as 255 and 1.
  unsigned sum = config_.model == SimModel::kKv3 ? 2 : 1;
  for (std::size_t i = 0; i + 2 < size; ++i) {
    sum += Byte(program_memory_[i]);
  }
  program_memory_[size - 2] = Char(sum & 0xFF);
  program_memory_[size - 1] = Char((sum >> 8) & 0xFF);
}

const LineSettings& SimDevice::CurrentLine() const {
  const ModeRole& role = RoleOf(mode_);
  return role.fixed_line ? *role.fixed_line : config_.line;
}

void SimDevice::SwitchMode(Mode mode) {
  mode_ = mode;
  Forget();
  target_ = Target::kNone;
  layout_ = Layout::kNone;
}

// --- The PC's end ---

void SimDevice::Attach(double now) {
  if (attached_) {
    throw PortError("Simulierte Kelvane: Port ist belegt");
  }
  // Counted before the fault check, so a failed opening uses up its number: with openfail=1 the
  // first Attach throws and the second succeeds.
  ++openings_;
  if (FaultAt(config_.faults, SimFaultKind::kOpenFail, openings_) != nullptr) {
    throw PortError("Simulierte Kelvane: Port lässt sich nicht öffnen");
  }
  attached_ = true;
  while (!output_.empty() && output_.front().Due() <= now) {
    PopByte();
  }
  if (dropped_at_ && *dropped_at_ <= now) {
    dropped_at_.reset();
  }
}

void SimDevice::Detach(double /*now*/) {
  attached_ = false;
}

// Each byte is heard at the end of its character time, and a new call queues behind the last one
// through pc_free_at_. At 9600,E,7,1 a character is 10 bits, so three bytes sent at 0 are heard at
// about 1.04, 2.08 and 3.13 ms, ahead of the caller's now.
void SimDevice::Transmit(double now, const LineSettings& line, std::string_view bytes) {
  const double character = CharacterTime(line);
  double time = std::max(now, pc_free_at_);
  for (const char byte : bytes) {
    time += character;
    Hear(time, line, byte);
  }
  pc_free_at_ = time;
}

void SimDevice::Hear(double time, const LineSettings& line, char byte) {
  // The device waits for the rest of a unit from the end of its own answer on.
  const double waiting_since = std::max(last_heard_, device_free_at_);
  // With the 2 s time-out, an answer ending at 13.0 keeps the call open for a byte at 14.5, but
  // one at 15.1 finds the device idle and is taken as a first byte.
  if (state_ != State::kIdle && time - waiting_since > config_.timing.request_timeout) {
    Forget();
  }
  if (!SameLine(line, CurrentLine(), sight_)) {
    // Framing or parity errors to the device: nothing it could take, and it loses its place.
    Forget();
    return;
  }
  last_heard_ = time;
  (this->*RoleOf(mode_).hear)(time, byte);
}

// --- Dialogue mode ---

void SimDevice::HearDialogue(double time, char byte) {
  switch (state_) {
    case State::kRequest: {
      unit_ += byte;
      const Request* kind = DialogueRequest(unit_[0]);
      const bool complete =
          kind->length == 0 ? byte == kCR : unit_.size() >= static_cast<std::size_t>(kind->length);
      if (complete) {
        // Copied and cleared first: TakeUnit takes a reference and may itself call Forget, which
        // would empty unit_, and the handler may set a new state that must not be wiped
        // afterwards.
        const Bytes request = unit_;
        Forget();
        TakeUnit(time, request, kind->handler);
      } else if (unit_.size() >= kLongestRequest) {
        Forget();
      }
      return;
    }
    case State::kCalled: {
      const Request* kind = DialogueRequest(byte);
      state_ = State::kIdle;
      if (kind == nullptr) {
        TakeUnit(time, Bytes(1, byte), &SimDevice::HandleUnserved);
        return;
      }
      if (byte == '@') {
        WithholdCallAnswer(time);
      }
      if (kind->length != 1) {
        state_ = State::kRequest;
        unit_ = Bytes(1, byte);
        return;
      }
      TakeUnit(time, Bytes(1, byte), kind->handler);
      return;
    }
    case State::kIdle:
      TakeUnit(time, Bytes(1, byte),
               byte == 'S' ? &SimDevice::HandleCall : &SimDevice::HandleQuiet);
      return;
    case State::kAdmitted:
    case State::kBlock:
      Forget();
      return;
  }
}

// The switch-over request begins with the call's "S": the device keeps its "A" back when it has
// not started sending it yet, so the PC, which reads only on the update line afterwards, finds
// the acknowledgement alone.
void SimDevice::WithholdCallAnswer(double time) {
  if (output_.empty()) {
    return;
  }
  const Burst& last = output_.back();
  // By default the "A" starts 2 ms after the "S". At 9600 baud an "@" sent right behind the "S" is
  // heard about 1 ms after it, so the "A" is removed; a PC that waits for the "A" sends its "@"
  // too late for that. free_before gives back the time the burst had reserved.
  if (last.bytes == "A" && last.repeats == 1 && last.index == 0 && last.start > time) {
    device_free_at_ = last.free_before;
    output_.pop_back();
  }
}

SimDevice::Reply SimDevice::HandleCall(double /*time*/, const Bytes& /*unit*/) {
  state_ = State::kCalled;
  return {{0.0, "A"}};
}

SimDevice::Reply SimDevice::HandleIdentity(double /*time*/, const Bytes& /*request*/) {
  if (!config_.has_identity) {
    return {{0.0, Bytes("N") + kCR}};
  }
  return {{0.0, config_.Identity() + kCR}};
}

SimDevice::Reply SimDevice::HandleUpdateRequest(double /*time*/, const Bytes& request) {
  if (request != Bytes("@UPDATEREQ") + kCR) {
    return {{0.0, Refusal()}};
  }
  // The acknowledgement already goes out on the update line, once the PC has had time to
  // reopen its port there.
  SwitchMode(Mode::kUpdate);
  return {{config_.timing.switch_over, Bytes("@UPDATEACK") + kCR}};
}

SimDevice::Reply SimDevice::HandleUnserved(double /*time*/, const Bytes& /*request*/) {
  return {{0.0, Refusal()}};
}

SimDevice::Reply SimDevice::HandleQuiet(double /*time*/, const Bytes& /*unit*/) {
  return {};
}

// --- Units, faults and replies ---

void SimDevice::TakeUnit(double time, const Bytes& unit, Handler handler) {
  ++step_;
  if (units_.size() >= kUnitLogSize) {
    units_.erase(units_.begin(), units_.begin() + kUnitLogSize / 2);
  }
  units_.push_back(unit);

  const std::vector<SimFault>& faults = config_.faults;
  if (FaultAt(faults, SimFaultKind::kDrop, step_) != nullptr) {
    dropped_at_ = time;
    output_.clear();
    device_free_at_ = time;
    Forget();
    return;
  }
  // The handler does not run, so the state stays as it was: after a silent "S" the device is still
  // idle and gives no identity to the "K" that follows.
  if (FaultAt(faults, SimFaultKind::kSilent, step_) != nullptr) {
    return;
  }
  // The unit is taken; a refusal or garbage replaces only what the device answers, on the line
  // it would have answered on (the update line after the switch-over request).
  Reply reply = (this->*handler)(time, unit);
  const SimFault* fault = nullptr;
  if (FaultAt(faults, SimFaultKind::kRefuse, step_) != nullptr) {
    // Replacing the reply drops its pauses too, and refuse wins over garbage at the same step. A
    // change of mode made by the handler stays.
    reply = {{0.0, Refusal()}};
    Forget();
  } else if ((fault = FaultAt(faults, SimFaultKind::kGarbage, step_)) != nullptr) {
    reply = {{0.0, fault->text}};
    Forget();
  }
  // The order of extra, delay and wait matters. Extra may create a piece on a quiet unit, which
  // delay can then postpone; the "N"s go in front last, so the delay falls between them and the
  // reply.
  if ((fault = FaultAt(faults, SimFaultKind::kExtra, step_)) != nullptr) {
    if (reply.empty()) {
      reply.push_back({0.0, Bytes()});
    }
    reply.back().bytes += fault->text;
    reply.back().whole = true;
  }
  if ((fault = FaultAt(faults, SimFaultKind::kDelay, step_)) != nullptr && !reply.empty()) {
    reply.front().pause += fault->count / 1000.0;
  }
  if ((fault = FaultAt(faults, SimFaultKind::kNotYet, step_)) != nullptr && fault->count > 0) {
    if (!reply.empty()) {
      reply.front().pause += config_.timing.not_yet_gap;
    }
    Piece not_yet{0.0, "N", fault->count, config_.timing.not_yet_gap};
    reply.insert(reply.begin(), not_yet);
  }
  Send(time, reply);
  // Switching only after Send lets this reply go out on the old mode's line; HandleUpdateRequest
  // switches first because its reply belongs on the new one.
  if (mode_after_reply_) {
    SwitchMode(*mode_after_reply_);
    mode_after_reply_.reset();
  }
}

void SimDevice::Send(double time, const Reply& reply) {
  const LineSettings& line = CurrentLine();
  const double character = CharacterTime(line);
  double ready = time + config_.timing.turnaround;
  own_delay_ += config_.timing.turnaround;
  for (const Piece& piece : reply) {
    own_delay_ += piece.pause;
    if (piece.bytes.empty() || piece.repeats < 1) {
      ready += piece.pause;
      continue;
    }
    const double length = character * static_cast<double>(piece.bytes.size());
    own_delay_ += piece.gap * (piece.repeats - 1);
    // Starts no earlier than the end of the previous burst. Three "N"s with a 0.5 s gap at 1.04 ms
    // a character have a period of 0.50104 s and end about 1.0031 s after the start.
    Burst burst{line,        piece.bytes,        std::max(ready + piece.pause, device_free_at_),
                character,   length + piece.gap, piece.repeats,
                piece.whole, device_free_at_};
    const double end = burst.start + burst.period * (piece.repeats - 1) + length;
    output_.push_back(std::move(burst));
    device_free_at_ = std::max(device_free_at_, end);
    ready = end;
  }
}

void SimDevice::Forget() {
  state_ = State::kIdle;
  unit_.clear();
}

// A whole burst is due in one go at its end: "AK" then has both bytes due after two character
// times, otherwise after one and two.
double SimDevice::Burst::Due() const {
  const double begin = start + period * repeat;
  const std::size_t position = whole ? bytes.size() : index + 1;
  return begin + character * static_cast<double>(position);
}

void SimDevice::PopByte() {
  Burst& burst = output_.front();
  if (++burst.index < burst.bytes.size()) {
    return;
  }
  burst.index = 0;
  if (++burst.repeat >= burst.repeats) {
    output_.pop_front();
  }
}

Bytes SimDevice::Collect(double now, const LineSettings& line) {
  Bytes out;
  while (!output_.empty() && output_.front().Due() <= now) {
    const Burst& burst = output_.front();
    // A byte sent on other settings than the reader's is consumed all the same and lost.
    if (SameLine(burst.line, line, sight_)) {
      out += burst.bytes[burst.index];
    }
    PopByte();
  }
  return out;
}

std::optional<double> SimDevice::NextOutputTime() const {
  if (output_.empty()) {
    return std::nullopt;
  }
  return output_.front().Due();
}

// Finds the end of the first run of output. Pieces join while the next byte falls due at most two
// character times after the run's end: at 1 ms a character, a run ending at 10 goes on with a
// burst starting at 10 (due 11), but not with one starting at 12 (due 13).
std::optional<double> SimDevice::NextBurstTime() const {
  std::optional<double> end;
  for (const Burst& burst : output_) {
    const double length = burst.character * static_cast<double>(burst.bytes.size());
    const int from = &burst == &output_.front() ? burst.repeat : 0;
    for (int r = from; r < burst.repeats; ++r) {
      const double begin = burst.start + burst.period * r;
      const double first_due = end ? begin + (burst.whole ? length : burst.character) : burst.Due();
      if (end && first_due - *end > 2.0 * burst.character) {
        return end;
      }
      end = begin + length;
    }
  }
  return end;
}

// Transmit hears bytes ahead of now, so a drop can lie in the future; the line counts as down only
// once that time is reached.
bool SimDevice::LineDown(double now) const {
  return dropped_at_ && *dropped_at_ <= now;
}

}  // namespace kv
