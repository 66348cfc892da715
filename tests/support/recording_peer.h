#pragma once
// Stands between the in-process port and a simulated peer and notes, at the device's end of the
// line, every byte that crossed it: what the peer received with the PC's line settings, and what
// the PC collected. A test holds a line trace against it.

#include <string>
#include <vector>

#include "sim/sim_peer.h"

namespace kv::test {

struct PeerCrossing {
  bool from_pc;  // Transmit (true) or a Collect that gave bytes (false)
  LineSettings line;
  Bytes bytes;
};

class RecordingPeer final : public SimPeer {
 public:
  explicit RecordingPeer(SimPeer& inner) : inner_(inner) {}

  void Attach(double now) override { inner_.Attach(now); }
  void Detach(double now) override { inner_.Detach(now); }
  bool attached() const override { return inner_.attached(); }
  void Transmit(double now, const LineSettings& line, std::string_view bytes) override {
    crossings.push_back({true, line, Bytes(bytes)});
    inner_.Transmit(now, line, bytes);
  }
  void Hear(double time, const LineSettings& line, char byte) override {
    inner_.Hear(time, line, byte);
  }
  Bytes Collect(double now, const LineSettings& line) override {
    Bytes got = inner_.Collect(now, line);
    if (!got.empty()) {
      crossings.push_back({false, line, got});
    }
    return got;
  }
  std::optional<double> NextBurstTime() const override { return inner_.NextBurstTime(); }
  bool LineDown(double now) const override { return inner_.LineDown(now); }
  std::string LineDownText() const override { return inner_.LineDownText(); }
  void SetDtr(double now, bool on) override {
    dtr.push_back(on);
    inner_.SetDtr(now, on);
  }
  LineSettings SwitchOverLine() const override { return inner_.SwitchOverLine(); }

  std::vector<PeerCrossing> crossings;
  std::vector<bool> dtr;  // every switch while the port was open

 private:
  SimPeer& inner_;
};

}  // namespace kv::test
