/*
 * Exercises reading, atomic writing, grouped output and appending against real Linux files, links,
 * FIFOs and device nodes. Most tests build a target in a temporary folder, act on it, and then
 * compare both the content and the folder's entries, so a temporary file left behind fails a test
 * just as wrong bytes do. Failures are provoked with file size limits, special devices and a
 * killed child process. The expected outcome is the same throughout: the new content is complete,
 * or a FileError comes and the old file is untouched.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "base/errors.h"
#include "file_io_kill_rig.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// 1 MiB, far above the regular files read here, so in these tests only an endless source runs into
// it.
constexpr std::size_t kBound = 1 << 20;

// stat follows symbolic links, so for a link this is the mode of its target. The mask drops the
// file type bits and keeps the permissions with the set-id and sticky bits. If stat fails, the
// zeroed structure gives 0 and the test is marked as failed.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FileIo, ReadsEveryByteAndRefusesWhatIsNoFile) {
  test::TempDir dir;
  std::string all;
  for (unsigned b = 0; b < 256; ++b) {
    all.push_back(Char(b));
  }
  // The tail holds \r\n, a lone \n and a lone \r, so any translation of line ends would change the
  // content.
  dir.Write("all.bin", all + "\r\n\n\r");
  EXPECT_EQ(ReadFileBytes(dir.File("all.bin"), kBound), all + "\r\n\n\r");
  EXPECT_THROW(ReadFileBytes(dir.File("missing.mes"), kBound), FileError);
  fs::create_directory(dir.path() / "folder.mes");
  EXPECT_THROW(ReadFileBytes(dir.File("folder.mes"), kBound), FileError);
}

TEST(FileIo, ReadsAreBoundedAndNoticeTheirErrors) {
  test::TempDir dir;
  dir.Write("ten.bin", "0123456789");
  EXPECT_EQ(ReadFileBytes(dir.File("ten.bin"), 10), "0123456789");
  // The bound is inclusive: ten bytes pass with 10 and are refused with 9. A file that is too long
  // is an error and is not cut to the bound.
  EXPECT_THROW(ReadFileBytes(dir.File("ten.bin"), 9), FileError);
  // An endless file and one whose size the system does not tell are refused at the bound.
  EXPECT_THROW(ReadFileBytes("/dev/zero", kBound), FileError);
  // Reading a process's memory from address 0 fails (EIO); what came before is no content.
  EXPECT_THROW(ReadFileBytes("/proc/self/mem", kBound), FileError);
  EXPECT_EQ(ReadFileBytes("/dev/null", kBound), "");
  // A FIFO nobody writes to reads as empty instead of waiting for a writer.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("pipe"), kBound), "");

  // An endless file is read only to the length asked for.
  EXPECT_EQ(ReadFilePrefix("/dev/zero", 300000), std::string(300000, '\0'));
}

TEST(FileIo, ReadsAPrefixAndNoFurther) {
  test::TempDir dir;
  dir.Write("long.bin", std::string(100, 'x') + "tail");
  EXPECT_EQ(ReadFilePrefix(dir.File("long.bin"), 100), std::string(100, 'x'));
  // A file shorter than the length asked for is no error: 1000 asked, 104 bytes returned.
  EXPECT_EQ(ReadFilePrefix(dir.File("long.bin"), 1000), std::string(100, 'x') + "tail");
  EXPECT_THROW(ReadFilePrefix(dir.File("missing.pro"), 10), FileError);
  std::filesystem::create_directory(dir.path() / "folder.pro");
  EXPECT_THROW(ReadFilePrefix(dir.File("folder.pro"), 10), FileError);
  // A read that fails after the opening is an error, never a short file.
  EXPECT_THROW(ReadFilePrefix("/proc/self/mem", 10), FileError);
}

// What stands at the target before the write, and what must be seen after it.
struct TargetCase {
  const char* name;
  // Builds the target in the folder; gives the path to write.
  std::function<std::string(const test::TempDir&)> setup;
  bool written;  // false: the write must fail
  // Checks after the write, the bytes being "new".
  std::function<void(const test::TempDir&)> check;
  // Compared with the whole listing, so a forgotten temporary file fails the case even when the
  // content is right.
  std::set<std::string> names;  // the folder's entries afterwards
};

// Each case runs in a folder of its own: setup builds the target and gives the path, the write
// happens, then check looks at the target and names at the folder.
TEST(FileIo, EveryKindOfTargetIsWrittenSoundly) {
  const TargetCase cases[] = {
      {"new file",
       [](const test::TempDir& dir) { return dir.File("out.bin"); },
       true,
       [](const test::TempDir& dir) { EXPECT_EQ(dir.Read("out.bin"), "new"); },
       {"out.bin"}},
      {"regular file keeps its mode",
       [](const test::TempDir& dir) {
         // Longer than "new", so writing over the old bytes without shortening the file would
         // leave a tail that the check sees.
         dir.Write("out.bin", "old content, longer than the new");
         // A replacement file gets its mode from its own creation, so the old mode has to be
         // carried over. 0640 is unlike the 0644 that a common umask would give.
         fs::permissions(dir.File("out.bin"), fs::perms(0640));
         return dir.File("out.bin");
       },
       true,
       [](const test::TempDir& dir) {
         EXPECT_EQ(dir.Read("out.bin"), "new");
         EXPECT_EQ(ModeOf(dir.File("out.bin")), 0640u);
       },
       {"out.bin"}},
      {"private file stays private",
       [](const test::TempDir& dir) {
         dir.Write("out.bin", "old");
         fs::permissions(dir.File("out.bin"), fs::perms(0600));
         return dir.File("out.bin");
       },
       true,
       [](const test::TempDir& dir) { EXPECT_EQ(ModeOf(dir.File("out.bin")), 0600u); },
       {"out.bin"}},
      {"symbolic link stays, its target is written",
       [](const test::TempDir& dir) {
         fs::create_directory(dir.path() / "real");
         dir.Write("real/out.bin", "old");
         fs::permissions(dir.File("real/out.bin"), fs::perms(0604));
         // The link's text is relative and counts from the folder the link stands in, not from the
         // working directory.
         fs::create_symlink("real/out.bin", dir.path() / "link.bin");
         return dir.File("link.bin");
       },
       true,
       [](const test::TempDir& dir) {
         EXPECT_TRUE(fs::is_symlink(dir.path() / "link.bin"));
         EXPECT_EQ(fs::read_symlink(dir.path() / "link.bin"), "real/out.bin");
         EXPECT_EQ(dir.Read("real/out.bin"), "new");
         EXPECT_EQ(ModeOf(dir.File("real/out.bin")), 0604u);
         // The outer listing shows only "real", so a temporary file left next to the link's target
         // has to be looked for here.
         std::set<std::string> inside;
         for (const auto& entry : fs::directory_iterator(dir.path() / "real")) {
           inside.insert(entry.path().filename().string());
         }
         EXPECT_EQ(inside, std::set<std::string>{"out.bin"});
       },
       {"link.bin", "real"}},
      {"chain of links to a file not there yet",
       [](const test::TempDir& dir) {
         // The first link holds a full path and the second a bare name, so both ways of resolving
         // are needed to arrive at made.bin.
         fs::create_symlink(dir.File("second.lnk"), dir.path() / "first.lnk");
         fs::create_symlink("made.bin", dir.path() / "second.lnk");
         return dir.File("first.lnk");
       },
       true,
       [](const test::TempDir& dir) {
         EXPECT_TRUE(fs::is_symlink(dir.path() / "first.lnk"));
         EXPECT_TRUE(fs::is_symlink(dir.path() / "second.lnk"));
         EXPECT_EQ(dir.Read("made.bin"), "new");
       },
       {"first.lnk", "second.lnk", "made.bin"}},
      {"neighbouring NAME.tmp file and folder are kept",
       [](const test::TempDir& dir) {
         dir.Write("out.bin", "old");
         dir.Write("out.bin.tmp", "someone else's");
         // A folder of this name would block a writer that used one fixed name for its temporary
         // file, and the file above would be overwritten by one using NAME.tmp.
         fs::create_directory(dir.path() / ".out.bin.tmp");
         return dir.File("out.bin");
       },
       true,
       [](const test::TempDir& dir) {
         EXPECT_EQ(dir.Read("out.bin"), "new");
         EXPECT_EQ(dir.Read("out.bin.tmp"), "someone else's");
         EXPECT_TRUE(fs::is_directory(dir.path() / ".out.bin.tmp"));
       },
       {"out.bin", "out.bin.tmp", ".out.bin.tmp"}},
      {"read-only file fails and stays",
       [](const test::TempDir& dir) {
         dir.Write("out.bin", "old");
         // Renaming over a file needs write permission on the folder only, so a read-only target
         // would be replaced unless the writer looks at the target itself.
         fs::permissions(dir.File("out.bin"), fs::perms(0444));
         return dir.File("out.bin");
       },
       false,
       [](const test::TempDir& dir) {
         EXPECT_EQ(dir.Read("out.bin"), "old");
         EXPECT_EQ(ModeOf(dir.File("out.bin")), 0444u);
       },
       {"out.bin"}},
      {"link to a read-only file fails and both stay",
       [](const test::TempDir& dir) {
         dir.Write("out.bin", "old");
         fs::permissions(dir.File("out.bin"), fs::perms(0444));
         // The permission that counts is that of the file behind the link.
         fs::create_symlink("out.bin", dir.path() / "link.bin");
         return dir.File("link.bin");
       },
       false,
       [](const test::TempDir& dir) {
         EXPECT_TRUE(fs::is_symlink(dir.path() / "link.bin"));
         EXPECT_EQ(dir.Read("out.bin"), "old");
       },
       {"out.bin", "link.bin"}},
      {"folder as target fails",
       [](const test::TempDir& dir) {
         fs::create_directory(dir.path() / "out.bin");
         return dir.File("out.bin");
       },
       false,
       [](const test::TempDir& dir) { EXPECT_TRUE(fs::is_directory(dir.path() / "out.bin")); },
       {"out.bin"}},
      {"missing folder fails",
       [](const test::TempDir& dir) { return dir.File("no/such/out.bin"); },
       false,
       [](const test::TempDir&) {},
       {}},
      {"link loop fails",
       [](const test::TempDir& dir) {
         // The two links name each other, so following them never arrives at a file and the write
         // has to give up with an error.
         fs::create_symlink("b.lnk", dir.path() / "a.lnk");
         fs::create_symlink("a.lnk", dir.path() / "b.lnk");
         return dir.File("a.lnk");
       },
       false,
       [](const test::TempDir&) {},
       {"a.lnk", "b.lnk"}},
      {"device node is written into, not replaced",
       [](const test::TempDir&) { return std::string("/dev/null"); },
       true,
       [](const test::TempDir&) {
         // A rename over the path would have left a regular file here, and the mode check would
         // notice permissions changed on the device.
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
         EXPECT_EQ(ModeOf("/dev/null"), 0666u);
       },
       {}},
      {"link to a device stays a link",
       [](const test::TempDir& dir) {
         fs::create_symlink("/dev/null", dir.path() / "null.lnk");
         return dir.File("null.lnk");
       },
       true,
       [](const test::TempDir& dir) {
         // Both ends are checked: the link still names the device, and the device is still a
         // character device.
         EXPECT_EQ(fs::read_symlink(dir.path() / "null.lnk"), "/dev/null");
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       },
       {"null.lnk"}},
      {"full device fails",
       [](const test::TempDir&) { return std::string("/dev/full"); },
       false,
       [](const test::TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); },
       {}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.setup(dir);
    if (c.written) {
      EXPECT_NO_THROW(WriteFileAtomically(path, "new"));
    } else {
      // A plain EXPECT_THROW would not see the message. It must name the path the caller gave,
      // which for a link is the link and not its target.
      try {
        WriteFileAtomically(path, "new");
        ADD_FAILURE() << "written";
      } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht schreiben: " + path);
      }
    }
    c.check(dir);
    EXPECT_EQ(dir.Names(), c.names);
  }
}

TEST(FileIo, AFifoGetsTheBytesWrittenIntoIt) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader needs a thread of its own: a FIFO takes bytes only while someone has it open for
  // reading, and the content does not fit in at once, so the write must go on while the reader
  // empties it.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const std::string content(200000, 'x');  // more than a pipe holds at once
  EXPECT_NO_THROW(WriteFileAtomically(fifo, content));
  // The reader ends when the writing side is closed. Joining first also makes it correct to look
  // at received from this thread.
  reader.join();
  EXPECT_EQ(received.size(), content.size());
  EXPECT_EQ(received, content);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pipe"});
}

TEST(FileIo, AFullDiskLeavesTheOldFileWhole) {
  test::TempDir dir;
  dir.Write("out.bin", "old");
  bool failed = false;
  try {
    // The limit is far below the 100000 bytes to be written, so the write breaks off partway. It
    // lives only inside the try block, so the checks below run without it.
    const test::FileSizeLimit limit(4096);
    WriteFileAtomically(dir.File("out.bin"), std::string(100000, 'n'));
  } catch (const FileError&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(dir.Read("out.bin"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.bin"});
}

// A child writes two contents in turn until it is killed; whenever that happens, the file is one
// of them whole.
TEST(FileIo, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  test::TempDir dir;
  const std::string path = dir.File("out.bin");
  const std::string first = test::KillFirstContent();
  const std::string second = test::KillSecondContent();
  WriteFileAtomically(path, first);
  // A fixed seed gives the same sequence of delays in each run, though where a kill hits the
  // writer still varies.
  std::mt19937 random(12345);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i) {
        // No exception may leave the loop, or the child would go on as a second copy of the test
        // and clean up the folder it shares with the parent. _exit ends it without running
        // destructors.
        try {
          WriteFileAtomically(path, i % 2 == 0 ? second : first);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    // Waits 0 to 19999 microseconds, so the kills are spread over different stages of a write,
    // including before the first one.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // After this the child is gone, so nothing can change the file while it is checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended through _exit was not ended by a signal, so a failed write shows up here
    // and is not mistaken for a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    ASSERT_TRUE(test::WholeAfterKill(dir, round));
  }
  test::ExpectOnlyOwnTemporariesLeft(dir);
}

TEST(OutputFiles, AllOutputsOrNone) {
  test::TempDir dir;
  dir.Write("a.bin", "old a");
  dir.Write("b.bin", "old b");
  {
    OutputFiles outputs;
    outputs.Add(dir.File("a.bin"), "new a");
    // The folder "none" does not exist, so the second output is refused when it is added, while
    // the first is already prepared. Leaving the block without Commit must drop that one too.
    EXPECT_THROW(outputs.Add(dir.File("none/b.bin"), "new b"), FileError);
    // Nothing is in place before Commit, and a set given up leaves nothing behind.
    EXPECT_EQ(dir.Read("a.bin"), "old a");
  }
  EXPECT_EQ(dir.Read("a.bin"), "old a");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.bin", "b.bin"}));

  {
    // A device that fails at Commit stops it before any file is renamed.
    OutputFiles outputs;
    outputs.Add(dir.File("a.bin"), "new a");
    // Adding the device succeeds, and only writing to it fails. The regular file was added first
    // and still must not be renamed, so the order of adding does not decide the order of work in
    // Commit.
    outputs.Add("/dev/full", "image");
    EXPECT_THROW(outputs.Commit(), FileError);
  }
  EXPECT_EQ(dir.Read("a.bin"), "old a");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.bin", "b.bin"}));

  OutputFiles outputs;
  outputs.Add(dir.File("a.bin"), "new a");
  outputs.Add(dir.File("b.bin"), "new b");
  // Nothing stands at c.bin yet, so one Commit has to replace two files and create a third.
  outputs.Add(dir.File("c.bin"), "new c");
  outputs.Commit();
  EXPECT_EQ(dir.Read("a.bin"), "new a");
  EXPECT_EQ(dir.Read("b.bin"), "new b");
  EXPECT_EQ(dir.Read("c.bin"), "new c");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.bin", "b.bin", "c.bin"}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// What stands where a log is appended to that no regular file is: each is refused at once.
TEST(AppendFilePosix, RefusesAFifoOrDeviceAtOnce) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/full")}) {
    try {
      // Nothing is appended: the constructor alone must refuse, and it must not wait for a reader
      // on the FIFO.
      AppendFile file(path);
      ADD_FAILURE() << path << " opened";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht öffnen: " + path);
      EXPECT_EQ(error.failure(), FileFailure::kOpen);
    }
  }
  // A FIFO that has a reader is no file either.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // With a reader present, opening the FIFO for writing would succeed, so the refusal has to come
  // from the kind of file and not from a failed open.
  EXPECT_THROW(AppendFile{fifo}, FileError);
  ::close(reader);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pipe"});
}

TEST(AppendFilePosix, AFailedAppendLeavesNoPartOfItsBytes) {
  test::TempDir dir;
  dir.Write("log.txt", "old\r\n");
  AppendFile file(dir.File("log.txt"));
  bool failed = false;
  try {
    const test::FileSizeLimit limit(8);  // room for three of the line's bytes
    file.Append("a line\r\n");
  } catch (const FileError& error) {
    failed = true;
    EXPECT_EQ(error.failure(), FileFailure::kWrite);
    EXPECT_EQ(std::string(error.what()),
              "Datei lässt sich nicht schreiben: " + dir.File("log.txt"));
  }
  EXPECT_TRUE(failed);
  // The old content is 5 bytes long, so under the limit of 8 the first three bytes of the line
  // could reach the file. They must be taken off again.
  EXPECT_EQ(dir.Read("log.txt"), "old\r\n");
  // The file stays usable for the next append.
  file.Append("next\r\n");
  // The new line follows the old content directly, with no gap or remainder from the failed
  // append.
  EXPECT_EQ(dir.Read("log.txt"), "old\r\nnext\r\n");
}

TEST(FileIoPosix, AFifoWithoutReaderFailsTheWriteInsteadOfWaitingForEver) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader comes. None does here, so a writer
  // that waited would hang the test.
  try {
    WriteFileAtomically(fifo, "bytes");
    ADD_FAILURE() << "written";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht schreiben: " + fifo);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pipe"});
}

TEST(FileIoPosix, ReadFailuresTellOpeningFromReading) {
  // A folder counts as a failure to open. The process's memory opens and then fails at the first
  // read, and running past the bound on an endless device also counts as a read failure.
  const struct {
    const char* path;
    FileFailure failure;
  } cases[] = {
      {"/nonexistent/KV.CFG", FileFailure::kOpen},
      {"/", FileFailure::kOpen},
      {"/proc/self/mem", FileFailure::kRead},
      {"/dev/zero", FileFailure::kRead},
  };
  for (const auto& c : cases) {
    try {
      ReadFileBytes(c.path, kBound);
      ADD_FAILURE() << c.path;
    } catch (const FileError& error) {
      EXPECT_EQ(error.failure(), c.failure) << c.path;
    }
  }
}

}  // namespace
}  // namespace kv
