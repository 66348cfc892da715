// KVPORTS.CFG as links to the system's endless and unreadable files.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "base/file_io.h"
#include "link/port_map.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// A missing file means default devices, but one that exists and fails to read must throw instead.
TEST(PortMap, AFileThatCannotBeReadFailsTheOpening) {
  test::TempDir dir;
  const std::string entry = "COM2=/dev/ttyUSB7\n";
  // The fill brings the file to exactly kMaxPortConfigSize bytes, the largest size still accepted.
  dir.Write("bound.cfg", entry + std::string(kMaxPortConfigSize - entry.size(), '#'));
  dir.Write("over.cfg", entry + std::string(kMaxPortConfigSize - entry.size() + 1, '#'));
  // Opens, but reading at address 0 fails.
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "mem.cfg");
  // Never reaches an end, so only a size limit stops the read.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.cfg");
  std::filesystem::create_directory(dir.path() / "folder.cfg");
  EXPECT_EQ(PortMap(dir.File("bound.cfg")).DeviceFor(2), "/dev/ttyUSB7");
  for (const char* name : {"over.cfg", "mem.cfg", "zero.cfg", "folder.cfg"}) {
    EXPECT_THROW(PortMap(dir.File(name)).DeviceFor(2), PortError) << name;
  }
}

}  // namespace
}  // namespace kv
