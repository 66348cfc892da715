#pragma once
// What a procedure over the serial line costs next to what the line allows: the bytes that
// crossed it, counted each way and for each line setting, give the time the line needs for
// exactly those bytes; the simulated device's own waits (turnarounds, erases, switch-over) are
// told apart. A program that waits for every reply cannot beat that bound, so a ratio under 1
// means the line was not measured (a device without line time) and fails the benchmark.
#if !defined(_WIN32)

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "link/comm_control.h"
#include "link/line_settings.h"
#include "sim/sim_device.h"
#include "support/sim_program.h"

namespace kv::bench {

// The bytes of a run: for each line setting, those the PC sent and those it received.
struct LineTally {
  struct Count {
    std::size_t sent = 0;
    std::size_t received = 0;
  };
  std::map<std::string, Count> by_setting;
  // Seconds the port stood open for a request nothing answered: the probe of the update mode
  // waits out its time-out when the device still listens on the dialogue line. That is a wait
  // the procedure must make, not line time, and it is told apart like the device's own waits:
  // at the whole seconds the link's time-outs have, less the line time of the request, which
  // the bound counts already. What the program takes past the time-out (waking, writing "N",
  // closing) stays its own.
  double unanswered = 0.0;
  // Seconds the openings of the port took (the program's own; Qt's serial port writes and syncs
  // a lock file at each).
  double opening = 0.0;

  // Seconds the line needs for exactly these bytes (start, data, parity and stop bits each).
  double Bound() const {
    double seconds = 0.0;
    for (const auto& [setting, count] : by_setting) {
      const std::optional<LineSettings> line = ParseLineSettings(setting);
      if (line) {
        seconds += static_cast<double>(count.sent + count.received) * CharacterTime(*line);
      }
    }
    return seconds;
  }
};

// A port control that counts into a tally what crosses it.
class CountingComm final : public CommControl {
 public:
  CountingComm(CommControl& inner, LineTally& tally, Clock& clock)
      : inner_(inner), tally_(tally), clock_(clock) {}
  void SetSettings(std::string_view settings) override {
    settings_ = std::string(settings);
    inner_.SetSettings(settings);
  }
  void SetCommPort(int port) override { inner_.SetCommPort(port); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Open() override {
    const double start = clock_.Now();
    inner_.Open();
    tally_.opening += clock_.Now() - start;
    wrote_ = false;
    received_ = 0;
    silences_ = 0.0;
  }
  void Close() override {
    EndSilence();
    inner_.Close();
    // In an opening that got nothing back, every stretch after a write was a wait for an answer
    // that did not come (a request the device answers on another line, as the switch-over
    // request, is closed as soon as it has gone out: no whole second).
    if (received_ == 0) {
      tally_.unanswered += silences_;
    }
    wrote_ = false;
    silences_ = 0.0;
  }
  void Write(std::string_view bytes) override {
    EndSilence();
    inner_.Write(bytes);
    tally_.by_setting[settings_].sent += bytes.size();
    const std::optional<LineSettings> line = ParseLineSettings(settings_);
    last_write_line_time_ = line ? static_cast<double>(bytes.size()) * CharacterTime(*line) : 0.0;
    last_write_end_ = clock_.Now();
    wrote_ = true;
  }
  Bytes ReadAll() override {
    Bytes got = inner_.ReadAll();
    tally_.by_setting[settings_].received += got.size();
    received_ += got.size();
    return got;
  }
  void SetDtr(bool on) override { inner_.SetDtr(on); }
  std::optional<double> NextArrival() const override { return inner_.NextArrival(); }

 private:
  // The stretch from the end of the last write to now, as a wait for an answer: its whole
  // seconds, less the line time of that write.
  void EndSilence() {
    if (wrote_) {
      const double whole = std::round(clock_.Now() - last_write_end_);
      silences_ += std::max(0.0, whole - last_write_line_time_);
    }
  }

  CommControl& inner_;
  LineTally& tally_;
  Clock& clock_;
  std::string settings_ = "9600,n,8,1";
  // In the current opening:
  bool wrote_ = false;
  double last_write_end_ = 0.0;
  double last_write_line_time_ = 0.0;
  double silences_ = 0.0;
  std::size_t received_ = 0;
};

// Ends kelvane-sim (started with --delays) and reads the seconds its device waited of its own.
inline std::optional<double> EndAndReadDelays(test::SimProgram& sim) {
  // What it printed stays in the pipe after its end.
  sim.End(SIGTERM);
  for (std::string line = sim.ReadLine(); !line.empty(); line = sim.ReadLine()) {
    if (line.rfind("delays ", 0) == 0) {
      return std::stod(line.substr(7));
    }
  }
  return std::nullopt;
}

// The exit status of a benchmark whose ratio came out under 1.
inline constexpr int kBelowTheBound = 3;

// Prints the figures of one run; 0 when it is honest, kBelowTheBound when the ratio is under
// 1.000, 1 when the procedure failed or the device's waits are unknown.
inline int Report(const char* what, bool ok, const std::string& failure, const LineTally& tally,
                  double wall, std::optional<double> delays) {
  std::printf("%s: %s\n", what, ok ? "ok" : failure.c_str());
  for (const auto& [setting, count] : tally.by_setting) {
    if (count.sent + count.received > 0) {
      std::printf("  %-12s %7zu bytes sent, %7zu received\n", setting.c_str(), count.sent,
                  count.received);
    }
  }
  const double bound = tally.Bound();
  std::printf("  line-time bound of those bytes: %.3f s\n", bound);
  std::printf("  wall time: %.3f s\n", wall);
  if (!delays) {
    std::printf("  the device's own delays: unknown (kelvane-sim gave none)\n");
    return 1;
  }
  std::printf("  the device's own delays: %.3f s\n", *delays);
  std::printf("  waits for requests nothing answered (the probe's time-out): %.3f s\n",
              tally.unanswered);
  const double own = wall - *delays - tally.unanswered;
  const double ratio = bound > 0.0 ? own / bound : 0.0;
  std::printf("  the program's own part: %.3f s (of it, opening the port: %.3f s)\n", own,
              tally.opening);
  std::printf("  ratio to the line bound: %.3f\n", ratio);
  if (!ok) {
    return 1;
  }
  // Rounded as printed: a run that prints 1.000 is at the bound, not under it.
  if (ratio < 0.9995) {
    std::printf("  FAILED: faster than the line allows; the line was not measured\n");
    return kBelowTheBound;
  }
  return 0;
}

}  // namespace kv::bench

#endif
