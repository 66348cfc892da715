#pragma once
// The PC's end of a simulated line for the tests: a port on a device and virtual time.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/line_settings.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"

namespace kv::test {

struct Arrival {
  double time;
  Bytes bytes;
};

class SimLine {
 public:
  explicit SimLine(SimConfig config) : device(std::move(config)), port(device, clock) {}

  // Opens the port on a dialogue line such as "4800,E,7,1".
  void Open(std::string_view settings) {
    port.SetSettings(settings);
    port.Open();
  }

  // Reads every `step` seconds for `seconds`; returns what came, with the time of each read
  // that delivered something.
  std::vector<Arrival> Listen(double seconds, double step = 0.0001) {
    std::vector<Arrival> out;
    const double end = clock.Now() + seconds;
    while (clock.Now() < end) {
      clock.Advance(step);
      Bytes got = port.ReadAll();
      if (!got.empty()) {
        out.push_back({clock.Now(), std::move(got)});
      }
    }
    return out;
  }

  // Sends, then collects for a second: everything the device answered.
  Bytes Talk(std::string_view bytes, double seconds = 1.0) {
    port.Write(bytes);
    Bytes all;
    for (const Arrival& a : Listen(seconds, 0.001)) {
      all += a.bytes;
    }
    return all;
  }

  // Waits, as the PC's one wait does, until the port says the next bytes are due or the
  // time-out has passed; returns the first read that delivered something, or "".
  Bytes FirstRead(double timeout) {
    const double end = clock.Now() + timeout;
    while (true) {
      Bytes got = port.ReadAll();
      if (!got.empty() || clock.Now() >= end) {
        return got;
      }
      const auto next = port.NextArrival();
      clock.AdvanceAtLeastOneTick(std::min(next ? *next : end, end) - clock.Now());
    }
  }

  // The PC's switch-over: the request on the dialogue line, then the port reopened on the update
  // line; returns what came within five seconds.
  Bytes SwitchOver(std::string_view dialogue_settings) {
    port.SetSettings(dialogue_settings);
    port.Open();
    port.Write(Bytes("S@UPDATEREQ") + kCR);
    port.Close();
    port.SetSettings(kUpdateLineSettings);
    port.Open();
    Bytes all;
    const double end = clock.Now() + 5.0;
    while (clock.Now() < end && (all.empty() || all.back() != kCR)) {
      all += FirstRead(end - clock.Now());
    }
    return all;
  }

  struct BlockAnswer {
    Bytes admission;  // the device's answer to the announcement
    Bytes reply;      // its answer to the block; empty when the block was not sent
  };
  // One block as the PC sends it on the update line: announcement, admission, frame, reply.
  BlockAnswer Block(char letter, unsigned address = 0, const Bytes& data = {}, double wait = 1.0) {
    port.ReadAll();
    port.Write("S");
    BlockAnswer answer;
    answer.admission = FirstRead(1.0);
    if (answer.admission != "A") {
      port.Write("N");
      return answer;
    }
    port.Write(Frame(letter, address, data));
    answer.reply = FirstRead(wait);
    return answer;
  }
  Bytes Reply(char letter, unsigned address = 0, const Bytes& data = {}, double wait = 1.0) {
    return Block(letter, address, data, wait).reply;
  }

  // The frame of a block: letter, 0x13, 0x58, 0x00, address high and low, length modulo 256,
  // the check byte that makes the eight add up to 0 modulo 256, the data.
  static Bytes Frame(char letter, unsigned address, const Bytes& data) {
    Bytes frame;
    frame += letter;
    frame += Char(0x13);
    frame += Char(0x58);
    frame += Char(0x00);
    frame += Char(address >> 8);
    frame += Char(address & 0xFF);
    frame += Char(data.size() % 256);
    unsigned sum = 0;
    for (const char c : frame) {
      sum += Byte(c);
    }
    frame += Char((256 - sum % 256) % 256);
    return frame + data;
  }

  FakeClock clock;
  SimDevice device;
  SimPort port;
};

// Bytes that look like anything, the letters of the protocol among them.
inline Bytes Pseudo(std::size_t size, unsigned seed) {
  Bytes out;
  unsigned x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out += Char((x >> 16) & 0xFF);
  }
  return out;
}

// The content with its checksum behind it: start value plus every byte, modulo 65536, low byte
// first.
inline Bytes WithChecksum(Bytes content, unsigned start) {
  unsigned sum = start;
  for (const char c : content) {
    sum = (sum + Byte(c)) % 65536;
  }
  content += Char(sum & 0xFF);
  content += Char(sum >> 8);
  return content;
}

inline SimConfig DeviceOn(int baud, char parity, SimModel model = SimModel::kKv3) {
  SimConfig config;
  config.model = model;
  config.line = LineSettings{baud, parity, 7, 1};
  return config;
}

inline SimConfig WithFaults(const std::string& name) {
  std::string error;
  auto config = ParseSimName(name, true, &error);
  if (!config) {
    throw std::runtime_error("bad sim name " + name + ": " + error);
  }
  return *config;
}

}  // namespace kv::test
