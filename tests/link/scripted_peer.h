#pragma once

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_comm.h"

namespace kv::test {

// One piece the peer sends: its bytes become readable `delay` seconds after the write that caused
// it (never before the piece sent ahead of it).
struct Piece {
  std::string bytes;
  double delay = 0.0;
};
using Answer = std::vector<Piece>;

// Answers the n-th write on the port with the n-th scripted answer; writes beyond the script
// get no answer.
inline void Script(FakeComm& comm, std::deque<Answer> answers) {
  comm.peer = [answers = std::move(answers)](FakeComm& c, const std::string&) mutable {
    if (answers.empty()) {
      return;
    }
    for (const Piece& piece : answers.front()) {
      c.Deliver(piece.bytes, piece.delay);
    }
    answers.pop_front();
  };
}

// The lines of a traffic box.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) {
    return out;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) {
      return out;
    }
    start = end + 2;
  }
}

}  // namespace kv::test
