#pragma once

#include <string>
#include <vector>

#include "link/comm_control.h"

namespace kv::test {

// Passes everything to another port control and notes the line settings of every opening and
// every unit written, so a test sees the PC's side of a real or simulated line.
class RecordingComm final : public CommControl {
 public:
  explicit RecordingComm(CommControl& inner) : inner_(inner) {}

  void SetSettings(std::string_view settings) override {
    settings_ = std::string(settings);
    inner_.SetSettings(settings);
  }
  void SetCommPort(int port) override { inner_.SetCommPort(port); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Open() override {
    openings.push_back(settings_);
    inner_.Open();
  }
  void Close() override { inner_.Close(); }
  void Write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    inner_.Write(bytes);
  }
  Bytes ReadAll() override { return inner_.ReadAll(); }
  void SetDtr(bool on) override { inner_.SetDtr(on); }
  std::optional<double> NextArrival() const override { return inner_.NextArrival(); }

  std::vector<std::string> openings;  // line settings at each opening
  std::vector<std::string> writes;

 private:
  CommControl& inner_;
  std::string settings_;
};

}  // namespace kv::test
