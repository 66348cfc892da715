#include "base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

TEST(FileIo, ReadsEveryByteAndRefusesWhatIsNoFile) {
  test::TempDir dir;
  std::string all;
  for (unsigned b = 0; b < 256; ++b) {
    all.push_back(Char(b));
  }
  dir.Write("all.bin", all + "\r\n\n\r");
  EXPECT_EQ(ReadFileBytes(dir.File("all.bin")), all + "\r\n\n\r");
  EXPECT_THROW(ReadFileBytes(dir.File("missing.mes")), FileError);
  std::filesystem::create_directory(dir.path() / "folder.mes");
  EXPECT_THROW(ReadFileBytes(dir.File("folder.mes")), FileError);
}

TEST(FileIo, ReadsAPrefixAndNoFurther) {
  test::TempDir dir;
  dir.Write("long.bin", std::string(100, 'x') + "tail");
  EXPECT_EQ(ReadFilePrefix(dir.File("long.bin"), 100), std::string(100, 'x'));
  EXPECT_EQ(ReadFilePrefix(dir.File("long.bin"), 1000), std::string(100, 'x') + "tail");
  EXPECT_THROW(ReadFilePrefix(dir.File("missing.pro"), 10), FileError);
  std::filesystem::create_directory(dir.path() / "folder.pro");
  EXPECT_THROW(ReadFilePrefix(dir.File("folder.pro"), 10), FileError);
#if defined(__linux__)
  // A read that fails after the opening is an error, never a short file.
  EXPECT_THROW(ReadFilePrefix("/proc/self/mem", 10), FileError);
#endif
}

TEST(FileIo, WritesWholeOrNotAtAll) {
  test::TempDir dir;
  WriteFileAtomically(dir.File("out.bin"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(dir.Read("out.bin"), std::string("a\0b\r\n", 5));
  WriteFileAtomically(dir.File("out.bin"), "new");
  EXPECT_EQ(dir.Read("out.bin"), "new");
  EXPECT_FALSE(dir.Exists("out.bin.tmp"));
  // A folder in the temporary file's place makes the write fail; the old file stays.
  std::filesystem::create_directory(dir.path() / "out.bin.tmp");
  EXPECT_THROW(WriteFileAtomically(dir.File("out.bin"), "lost"), FileError);
  EXPECT_EQ(dir.Read("out.bin"), "new");
  EXPECT_THROW(WriteFileAtomically(dir.File("no/such/dir/out.bin"), "x"), FileError);
}

}  // namespace
}  // namespace kv
