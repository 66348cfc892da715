#pragma once
// The fuzz targets of the update line: the device's answers during a procedure come from the
// input. The window runs against the simulated device in virtual time (FakeClock), the window's
// port on a FaultyLine that asks the input, at every answer phase (the admission of an
// announced block, the reply to its frame, the switch-over acknowledgement), what the PC gets:
//
//   byte 0         which of the target's setups (procedure and device) runs
//   per phase      a mode byte m, in the order the PC meets the phases:
//                    m % 3 == 0  the device's own answer, as it comes
//                    m % 3 == 1  the device's own answer, held back by a delay byte d
//                    m % 3 == 2  in its place: a delay byte d, a length byte n, n bytes
//                  d below 200 is d × 10 ms; from 200 on it is just before or after one of the
//                  waits' deadlines (1, 3, 5, 10 or 30 s, less or more 1 or 10 ms)
//   input used up  the device stays silent
//
// KV_FUZZ_SHOW=1 in the environment prints how each run ended.
//
// What must hold: a run that reports success gave exactly "A" to every page, erase or transfer
// block and the last check; when no answer was replaced, the device itself accepted those
// blocks and its memory equals the image. Every run ends with its message, the port closed and
// the window's controls released.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "support/update_line_rig.h"

namespace kv::fuzz {

class AnswerScript {
 public:
  AnswerScript(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::optional<test::ReplacedAnswer> Next() {
    if (pos_ >= size_) {
      return test::ReplacedAnswer{Bytes(), 0.0};  // silence
    }
    const unsigned mode = data_[pos_++] % 3u;
    if (mode == 0) {
      return std::nullopt;
    }
    const double delay = Delay();
    if (mode == 1) {
      return test::ReplacedAnswer{std::nullopt, delay};
    }
    const std::size_t n = pos_ < size_ ? data_[pos_++] : 0;
    const std::size_t take = std::min(n, size_ - pos_);
    Bytes bytes(reinterpret_cast<const char*>(data_ + pos_), take);
    pos_ += take;
    return test::ReplacedAnswer{bytes, delay};
  }

 private:
  double Delay() {
    const unsigned d = pos_ < size_ ? data_[pos_++] : 0;
    if (d < 200) {
      return d * 0.01;
    }
    const double deadlines[] = {1.0, 3.0, 5.0, 10.0, 30.0};
    const double offsets[] = {-0.01, -0.001, 0.001, 0.01};
    const unsigned k = (d - 200) % 20;
    return deadlines[k / 4] + offsets[k % 4];
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

inline int FuzzUpdateLine(const std::uint8_t* data, std::size_t size,
                          const std::vector<test::UpdateSetup>& setups) {
  if (size == 0) {
    return 0;
  }
  const test::UpdateSetup& setup = setups[data[0] % setups.size()];
  AnswerScript script(data + 1, size - 1);
  test::UpdateLineRun run(setup);
  run.line->replace = [&script](test::LinePhase, int) { return script.Next(); };
  bool succeeded = false;
  try {
    succeeded = run.Go();
  } catch (const std::exception& e) {
    Finding(std::string("an exception left the window: ") + e.what());
  }
  if (std::getenv("KV_FUZZ_SHOW") != nullptr) {
    // For a look at one input: how it ended.
    std::fprintf(stderr, "%s: %s after %zu blocks, %d answers replaced; last message: %s\n",
                 setup.device, succeeded ? "success" : "failure", run.line->blocks.size(),
                 run.line->answers_replaced,
                 run.Shown().empty() ? "(none)" : run.Shown().back().c_str());
  }
  Require(run.loaded, "the files did not load");
  Require(run.released, "the window's controls were not released");
  Require(!run.duep->IsOpen(), "the port was left open");
  Require(!run.Shown().empty(), "the procedure ended without a message");
  if (!succeeded) {
    return 0;
  }
  for (const std::size_t b : run.MustAccept()) {
    Require(run.line->blocks[b].given_reply == Bytes("A"),
            "success after block " + std::to_string(b) + " '" + run.line->blocks[b].Letter() +
                "' was given \"" + run.line->blocks[b].given_reply.value_or("") + "\"");
  }
  if (run.line->answers_replaced == 0) {
    Require(run.Unaccepted().empty(),
            "success without the device's acceptance:" + run.Unaccepted());
    Require(run.Memory() == run.Expected(), "success, but the device memory is not the image");
  }
  return 0;
}

}  // namespace kv::fuzz
