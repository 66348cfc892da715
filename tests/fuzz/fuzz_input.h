#pragma once
// What every fuzz target shares: the input cut into parts, and the way a broken property is
// reported (an abort, which libFuzzer records as a finding with its input).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kv::fuzz {

// Parts of one input are separated by this line, so a seed is the files written one after the
// other with the separator between them.
inline constexpr std::string_view kPartSeparator = "\n--8<--\n";

// The input as `count` parts; missing parts are empty, the last part takes the rest.
inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size,
                                           std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) {
      break;
    }
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

// A property of the code under test does not hold for this input.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

inline void Require(bool holds, const std::string& what) {
  if (!holds) {
    Finding(what);
  }
}

}  // namespace kv::fuzz
