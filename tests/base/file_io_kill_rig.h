#pragma once
// The killed-writer test on both platforms: the two contents a writer alternates between until it
// is killed (file_io_writer.cpp on Windows, a forked child on Linux), and what must hold after.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/file_io.h"
#include "support/temp_dir.h"

namespace kv::test {

inline std::string KillFirstContent() {
  return std::string(300000, 'a');
}
inline std::string KillSecondContent() {
  return std::string(150000, 'b') + std::string(150001, 'c');
}

// After a kill the file is one of the two contents whole.
inline ::testing::AssertionResult WholeAfterKill(const TempDir& dir, int round) {
  const std::string content = dir.Read("out.bin");
  if (content == KillFirstContent() || content == KillSecondContent()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "round " << round << ": " << content.size() << " bytes";
}

// Whatever killed writers left beside out.bin has a name of its own, which a later write neither
// takes for its own nor removes.
inline void ExpectOnlyOwnTemporariesLeft(const TempDir& dir) {
  std::set<std::string> left = dir.Names();
  left.erase("out.bin");
  for (const std::string& name : left) {
    EXPECT_EQ(name.rfind(".out.bin.", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
  }
  WriteFileAtomically(dir.File("out.bin"), "last");
  EXPECT_EQ(dir.Read("out.bin"), "last");
  std::set<std::string> after = dir.Names();
  after.erase("out.bin");
  EXPECT_EQ(after, left);
}

}  // namespace kv::test
