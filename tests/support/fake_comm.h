#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "link/comm_control.h"
#include "support/fake_clock.h"

namespace kv::test {

// A port control with a scripted peer. Everything done to it is recorded with its virtual time;
// the peer answers writes through Deliver, with a delay if it likes.
class FakeComm final : public CommControl {
 public:
  struct Event {
    double time;
    std::string what;  // "settings", "port", "open", "close", "write", "dtr"
    std::string data;
  };
  using Peer = std::function<void(FakeComm& comm, const std::string& written)>;

  explicit FakeComm(FakeClock& clock) : clock_(clock) {}

  void SetSettings(std::string_view settings) override {
    settings_ = std::string(settings);
    Record("settings", settings_);
  }
  void SetCommPort(int port) override {
    port_ = port;
    Record("port", std::to_string(port));
  }
  bool IsOpen() const override { return open_; }
  bool Reopenable() const override { return reopenable; }
  void Open() override {
    Record("open", settings_);
    if (open_failures > 0) {
      --open_failures;
      throw PortError("fake: cannot open");
    }
    open_ = true;
    pending_.clear();
    if (on_open) {
      on_open(*this);
    }
  }
  void Close() override {
    Record("close", "");
    open_ = false;
  }
  void Write(std::string_view bytes) override {
    Require();
    Record("write", std::string(bytes));
    if (fail_write_at >= 0 && writes_ == fail_write_at) {
      ++writes_;
      throw PortError("fake: write failed");
    }
    ++writes_;
    if (peer) {
      peer(*this, std::string(bytes));
    }
  }
  Bytes ReadAll() override {
    Require();
    if (fail_reads) {
      throw PortError("fake: read failed");
    }
    Bytes out;
    while (!pending_.empty() && pending_.front().time <= clock_.Now()) {
      out += pending_.front().data;
      pending_.pop_front();
    }
    return out;
  }
  void SetDtr(bool on) override {
    Record("dtr", on ? "1" : "0");
    if (fail_dtr && open_) {
      throw PortError("fake: no DTR line");
    }
  }
  std::optional<double> NextArrival() const override {
    if (!open_ || pending_.empty()) {
      return std::nullopt;
    }
    return pending_.front().time;
  }

  // The peer sends bytes that become readable after the delay.
  void Deliver(const std::string& bytes, double delay = 0.0) {
    const double at = clock_.Now() + delay;
    const double last = pending_.empty() ? at : std::max(at, pending_.back().time);
    pending_.push_back({last, bytes});
  }

  // All written units, in order.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const Event& e : events) {
      if (e.what == "write") {
        out.push_back(e.data);
      }
    }
    return out;
  }

  Peer peer;
  // Runs after every successful opening (a peer that speaks first on a new line).
  std::function<void(FakeComm& comm)> on_open;
  std::vector<Event> events;
  int open_failures = 0;    // this many Open calls fail
  int fail_write_at = -1;   // the write with this index (0-based) fails
  bool fail_reads = false;  // every read fails (the line dropped)
  bool fail_dtr = false;    // while open, the port refuses the DTR calls (a pseudo-terminal)
  bool reopenable = false;  // may be opened again once closed, as a real port's control
  const std::string& settings() const { return settings_; }
  int port() const { return port_; }

 private:
  struct Pending {
    double time;
    std::string data;
  };
  void Require() const {
    if (!open_) {
      throw PortError("fake: port not open");
    }
  }
  void Record(const char* what, std::string data) {
    events.push_back({clock_.Now(), what, std::move(data)});
  }

  FakeClock& clock_;
  std::string settings_;
  int port_ = 0;
  bool open_ = false;
  int writes_ = 0;
  std::deque<Pending> pending_;
};

}  // namespace kv::test
