// The file layer's rows that only Windows has: another program holding the file, devices by
// their Windows names, and a writer killed part-way.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "base/errors.h"
#include "base/file_io.h"
#include "file_io_kill_rig.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Another program's handle on the file that shares neither writing nor deleting.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path)
      : handle_(::CreateFileW(test::PathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { Release(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (valid()) {
      ::CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }

 private:
  HANDLE handle_;
};

TEST(FileIoWin32, AFileHeldByAnotherProgramIsReportedAndStaysWhole) {
  test::TempDir dir;
  dir.Write("KV.CFG", "old");
  const std::string path = dir.File("KV.CFG");
  HeldOpen other(path);
  ASSERT_TRUE(other.valid());
  try {
    WriteFileAtomically(path, "new");
    ADD_FAILURE() << "written";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht schreiben: " + path);
  }
  EXPECT_THROW(AppendFile{path}, FileError);
  other.Release();
  EXPECT_EQ(dir.Read("KV.CFG"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"KV.CFG"});
  // Once the other program lets go, the write goes through.
  WriteFileAtomically(path, "new");
  EXPECT_EQ(dir.Read("KV.CFG"), "new");
}

TEST(FileIoWin32, ADeviceIsWrittenIntoAndNeverAppendedTo) {
  EXPECT_NO_THROW(WriteFileAtomically("NUL", "bytes"));
  EXPECT_EQ(ReadFileBytes("NUL", 100), "");
  EXPECT_THROW(AppendFile{"NUL"}, FileError);
}

// The writer program beside this test program.
std::wstring WriterProgram() {
  wchar_t self[MAX_PATH * 4];
  const DWORD size = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  return (std::filesystem::path(std::wstring(self, size)).parent_path() / L"kv_file_io_writer.exe")
      .wstring();
}

// A writer program writes two contents in turn until it is killed; whenever that happens, the
// file is one of them whole.
TEST(FileIoWin32, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  test::TempDir dir;
  const std::string path = dir.File("out.bin");
  WriteFileAtomically(path, test::KillFirstContent());
  std::mt19937 random(12345);
  for (int round = 0; round < 10; ++round) {
    std::wstring command =
        L"\"" + WriterProgram() + L"\" \"" + test::PathOf(path).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &child));
    ::Sleep(50 + random() % 200);
    DWORD still = 0;
    ASSERT_TRUE(::GetExitCodeProcess(child.hProcess, &still));
    ASSERT_EQ(still, STILL_ACTIVE) << "the writer stopped by itself";
    ASSERT_TRUE(::TerminateProcess(child.hProcess, 9));
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ASSERT_TRUE(test::WholeAfterKill(dir, round));
  }
  test::ExpectOnlyOwnTemporariesLeft(dir);
}

}  // namespace
}  // namespace kv
