#include "sim/sim_device.h"

#include <algorithm>

#include "base/errors.h"

namespace kv {
namespace {

// A request that never ends with CR is forgotten at this length, as a device's buffer is small.
constexpr std::size_t kLongestRequest = 256;
// The unit log keeps this many and then drops the older half, so a long run stays small.
constexpr std::size_t kUnitLogSize = 4096;

bool FaultAt(const std::vector<SimFault>& faults, SimFaultKind kind, int step,
             const SimFault** found = nullptr) {
  for (const SimFault& fault : faults) {
    if (fault.kind == kind && fault.AppliesTo(step)) {
      if (found != nullptr) {
        *found = &fault;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool SameLine(const LineSettings& sent, const LineSettings& receiver, LineSight sight) {
  if (sent.baud != receiver.baud || sent.stop_bits != receiver.stop_bits) {
    return false;
  }
  if (sight == LineSight::kBaudAndOdd) {
    return (sent.parity == 'O') == (receiver.parity == 'O');
  }
  return sent.parity == receiver.parity && sent.data_bits == receiver.data_bits;
}

double CharacterTime(const LineSettings& line) {
  const int bits = 1 + line.data_bits + (line.parity == 'N' ? 0 : 1) + line.stop_bits;
  return static_cast<double>(bits) / static_cast<double>(line.baud);
}

SimDevice::SimDevice(SimConfig config, LineSight sight)
    : config_(std::move(config)), sight_(sight) {}

const LineSettings& SimDevice::CurrentLine() const {
  return config_.line;
}

void SimDevice::Attach(double now) {
  if (attached_) {
    throw PortError("Simulierte Kelvane: Port ist belegt");
  }
  ++openings_;
  if (FaultAt(config_.faults, SimFaultKind::kOpenFail, openings_)) {
    throw PortError("Simulierte Kelvane: Port lässt sich nicht öffnen");
  }
  attached_ = true;
  while (!output_.empty() && output_.front().time <= now) {
    output_.pop_front();
  }
  if (dropped_at_ && *dropped_at_ <= now) {
    dropped_at_.reset();
  }
}

void SimDevice::Detach(double /*now*/) {
  attached_ = false;
}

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
  // The device waits for the request from the end of its own answer on.
  const double waiting_since = std::max(last_heard_, device_free_at_);
  if (state_ != State::kIdle && time - waiting_since > config_.timing.request_timeout) {
    Forget();
  }
  if (!SameLine(line, CurrentLine(), sight_)) {
    // Framing or parity errors to the device: nothing it could take, and it loses its place.
    Forget();
    return;
  }
  last_heard_ = time;
  HearDialogue(time, byte);
}

void SimDevice::HearDialogue(double time, char byte) {
  switch (state_) {
    case State::kRequest:
      request_ += byte;
      if (byte == kCR) {
        const Bytes request = request_;
        Forget();
        TakeUnit(time, request, HandlerFor(request[0]));
      } else if (request_.size() >= kLongestRequest) {
        Forget();
      }
      return;
    case State::kCalled:
      if (TakesFields(byte)) {
        state_ = State::kRequest;
        request_ = Bytes(1, byte);
        return;
      }
      state_ = State::kIdle;
      TakeUnit(time, Bytes(1, byte), HandlerFor(byte));
      return;
    case State::kIdle:
      TakeUnit(time, Bytes(1, byte),
               byte == 'S' ? &SimDevice::HandleCall : &SimDevice::HandleQuiet);
      return;
  }
}

bool SimDevice::TakesFields(char letter) {
  return letter == 'Z' || letter == 'J' || letter == '>' || letter == '@';
}

SimDevice::Handler SimDevice::HandlerFor(char letter) {
  switch (letter) {
    case 'S':
      return &SimDevice::HandleCall;
    case 'K':
      return &SimDevice::HandleIdentity;
    case 'A':
    case 'N':
      // The PC's acknowledgement or its "no": nothing to answer.
      return &SimDevice::HandleQuiet;
    default:
      return &SimDevice::HandleUnserved;
  }
}

void SimDevice::TakeUnit(double time, const Bytes& unit, Handler handler) {
  ++step_;
  if (units_.size() >= kUnitLogSize) {
    units_.erase(units_.begin(), units_.begin() + kUnitLogSize / 2);
  }
  units_.push_back(unit);

  const std::vector<SimFault>& faults = config_.faults;
  if (FaultAt(faults, SimFaultKind::kDrop, step_)) {
    dropped_at_ = time;
    output_.clear();
    device_free_at_ = time;
    Forget();
    return;
  }
  if (FaultAt(faults, SimFaultKind::kSilent, step_)) {
    return;
  }
  Reply reply = (this->*handler)(time, unit);
  const SimFault* fault = nullptr;
  if (FaultAt(faults, SimFaultKind::kRefuse, step_)) {
    reply = {{0.0, "R"}};
    Forget();
  } else if (FaultAt(faults, SimFaultKind::kGarbage, step_, &fault)) {
    reply = {{0.0, fault->text}};
    Forget();
  }
  if (FaultAt(faults, SimFaultKind::kExtra, step_, &fault)) {
    if (reply.empty()) {
      reply.push_back({0.0, Bytes()});
    }
    reply.back().bytes += fault->text;
  }
  if (FaultAt(faults, SimFaultKind::kNotYet, step_, &fault)) {
    Reply delayed;
    for (int i = 0; i < fault->count; ++i) {
      delayed.push_back({i == 0 ? 0.0 : config_.timing.not_yet_gap, "N"});
    }
    if (!reply.empty() && fault->count > 0) {
      reply.front().pause += config_.timing.not_yet_gap;
    }
    delayed.insert(delayed.end(), reply.begin(), reply.end());
    reply = std::move(delayed);
  }
  Send(time, reply);
}

void SimDevice::Send(double time, const Reply& reply) {
  const LineSettings& line = CurrentLine();
  const double character = CharacterTime(line);
  double ready = time + config_.timing.turnaround;
  for (const Piece& piece : reply) {
    double at = std::max(ready + piece.pause, device_free_at_);
    for (const char byte : piece.bytes) {
      at += character;
      output_.push_back({at, line, byte});
    }
    device_free_at_ = std::max(device_free_at_, at);
    ready = at;
  }
}

void SimDevice::Forget() {
  state_ = State::kIdle;
  request_.clear();
}

Bytes SimDevice::Collect(double now, const LineSettings& line) {
  Bytes out;
  while (!output_.empty() && output_.front().time <= now) {
    if (SameLine(output_.front().line, line, sight_)) {
      out += output_.front().byte;
    }
    output_.pop_front();
  }
  return out;
}

std::optional<double> SimDevice::NextOutputTime() const {
  if (output_.empty()) {
    return std::nullopt;
  }
  return output_.front().time;
}

std::optional<double> SimDevice::NextBurstTime() const {
  if (output_.empty()) {
    return std::nullopt;
  }
  double end = output_.front().time;
  for (const Output& next : output_) {
    if (next.time - end > 2.0 * CharacterTime(next.line)) {
      break;
    }
    end = next.time;
  }
  return end;
}

bool SimDevice::LineDown(double now) const {
  return dropped_at_ && *dropped_at_ <= now;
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

SimDevice::Reply SimDevice::HandleUnserved(double /*time*/, const Bytes& /*request*/) {
  return {{0.0, "R"}};
}

SimDevice::Reply SimDevice::HandleQuiet(double /*time*/, const Bytes& /*unit*/) {
  return {};
}

}  // namespace kv
