// The file layer on every platform: the same rows run on Linux and as a Windows program, each
// platform adding the rows only it has.
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "base/errors.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Limit the read rows hand to ReadFileBytes: 1048576 bytes. The row "over the bound" writes
// 1048577, one byte too many.
constexpr std::size_t kBound = 1 << 20;

// A name that is umlauts in UTF-8 on every platform.
const std::string kUmlautName =
    "Kapazit\xC3\xA4t \xC3\x9C"
    "berladung.txt";

// A path beside the folder's that is longer than the 260 characters Windows once allowed.
std::string LongPath(const test::TempDir& dir, const std::string& name) {
  fs::path folder = dir.path();
  // The folder alone reaches at least 280 characters, so the path is past 260 whatever the name.
  // Each pass adds a separator and 60 letters: starting from 40 characters the lengths are 101,
  // 162, 223 and 284, and the loop ends after four passes.
  while (folder.string().size() < 280) {
    folder /= std::string(60, 'd');
  }
  fs::create_directories(folder);
  return (folder / name).string();
}

void MakeReadOnly(const std::string& path) {
  // Takes away just the three write bits. Without perm_options::remove the call would set the
  // permissions to exactly these bits instead.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

struct ReadCase {
  const char* name;
  std::function<std::string(const test::TempDir&)> setup;  // gives the path to read
  // Compared as a C string, so a row's content cannot hold a zero byte.
  const char* content;                                     // nullptr: the read must fail
  // Looked at only when content is nullptr; in rows that succeed the value has no effect.
  FileFailure failure;                                     // what the failure says
};

TEST(FileIoEverywhere, ReadsWhatIsThereAndTellsOpeningFromReading) {
  const ReadCase cases[] = {
      {"plain file",
       [](const test::TempDir& dir) {
         // The CR LF and the two bytes above 0x7F, which are not valid UTF-8, must come back
         // unchanged. Reading in text mode on Windows would turn the CR LF into a single LF.
         dir.Write("a.mes", "abc\r\n\x80\xFF");
         return dir.File("a.mes");
       },
       "abc\r\n\x80\xFF", FileFailure::kOpen},
      {"umlaut name",
       [](const test::TempDir& dir) {
         dir.Write(kUmlautName, "ü");
         return dir.File(kUmlautName);
       },
       "ü", FileFailure::kOpen},
      {"path longer than 260 characters",
       [](const test::TempDir& dir) {
         const std::string path = LongPath(dir, "long.mes");
         test::TempDir::WriteAt(path, "long");
         return path;
       },
       "long", FileFailure::kOpen},
      {"missing file", [](const test::TempDir& dir) { return dir.File("missing.mes"); }, nullptr,
       FileFailure::kOpen},
      {"missing folder", [](const test::TempDir& dir) { return dir.File("none/a.mes"); }, nullptr,
       FileFailure::kOpen},
      {"folder",
       [](const test::TempDir& dir) {
         // Linux lets a folder be opened for reading and refuses only the read itself, yet this
         // row expects kOpen on every platform, so the file layer has to notice the folder while
         // opening.
         fs::create_directory(dir.path() / "folder.mes");
         return dir.File("folder.mes");
       },
       nullptr, FileFailure::kOpen},
      {"over the bound",
       [](const test::TempDir& dir) {
         // The file exists and can be opened; it is its size that is refused, hence kRead and not
         // kOpen.
         dir.Write("big.mes", std::string(kBound + 1, 'x'));
         return dir.File("big.mes");
       },
       nullptr, FileFailure::kRead},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so that no row finds a file an earlier one left. It has to
    // outlive the reads below, since the path points into it.
    test::TempDir dir;
    const std::string path = c.setup(dir);
    if (c.content != nullptr) {
      EXPECT_EQ(ReadFileBytes(path, kBound), c.content);
      // The prefix counts bytes, not characters: "long" gives "lo", and for "ü" the two bytes are
      // the whole letter.
      EXPECT_EQ(ReadFilePrefix(path, 2), std::string(c.content).substr(0, 2));
      continue;
    }
    try {
      ReadFileBytes(path, kBound);
      // Reached only when the read did not throw. An exception of another type than FileError is
      // not caught here and fails the test without running the remaining rows.
      ADD_FAILURE() << "read";
    } catch (const FileError& error) {
      EXPECT_EQ(error.failure(), c.failure);
      const std::string expected = c.failure == FileFailure::kOpen
                                       ? "Datei lässt sich nicht öffnen: " + path
                                       : "Datei lässt sich nicht lesen: " + path;
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

struct WriteCase {
  const char* name;
  std::function<std::string(const test::TempDir&)> setup;  // gives the path to write
  bool written;                                            // false: the write must fail
  // Compared as a whole with what the folder holds, so an extra entry fails the row just as a
  // missing one does.
  std::set<std::string> names;                             // the folder's entries afterwards
};

TEST(FileIoEverywhere, WritesWholeOrLeavesTheOldFileAndNoTemporary) {
  const WriteCase cases[] = {
      {"new file", [](const test::TempDir& dir) { return dir.File("new.bin"); }, true, {"new.bin"}},
      {"replaced file",
       [](const test::TempDir& dir) {
         dir.Write("old.bin", "old");
         return dir.File("old.bin");
       },
       true,
       {"old.bin"}},
      {"umlaut name",
       [](const test::TempDir& dir) { return dir.File(kUmlautName); },
       true,
       {kUmlautName}},
      {"umlaut name replaced",
       [](const test::TempDir& dir) {
         dir.Write(kUmlautName, "old");
         return dir.File(kUmlautName);
       },
       true,
       {kUmlautName}},
      {"path longer than 260 characters",
       [](const test::TempDir& dir) {
         const std::string path = LongPath(dir, "long.bin");
         test::TempDir::WriteAt(path, "old");
         return path;
       },
       true,
       {std::string(60, 'd')}},
      {"read-only file",
       [](const test::TempDir& dir) {
         // On Linux a rename may replace a read-only file as long as the folder is writable, so
         // the refusal expected here cannot be left to a rename alone.
         dir.Write("ro.bin", "old");
         MakeReadOnly(dir.File("ro.bin"));
         return dir.File("ro.bin");
       },
       false,
       {"ro.bin"}},
      {"missing folder",
       [](const test::TempDir& dir) { return dir.File("none/a.bin"); },
       false,
       {}},
      {"folder",
       [](const test::TempDir& dir) {
         fs::create_directory(dir.path() / "folder.bin");
         return dir.File("folder.bin");
       },
       false,
       {"folder.bin"}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.setup(dir);
    // False for a missing file and for a folder, so the old content is read only where there is a
    // file to read.
    const bool existed = fs::is_regular_file(test::PathOf(path));
    const std::string before = existed ? test::TempDir::ReadAt(path) : "";
    try {
      WriteFileAtomically(path, "new");
      // Checked after the write returned, this reports a row whose write should have failed; the
      // catch below checks the opposite case.
      EXPECT_TRUE(c.written) << "written";
      EXPECT_EQ(test::TempDir::ReadAt(path), "new");
    } catch (const FileError& error) {
      EXPECT_FALSE(c.written) << error.what();
      EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht schreiben: " + path);
      EXPECT_EQ(error.failure(), FileFailure::kWrite);
      if (existed) {
        EXPECT_EQ(test::TempDir::ReadAt(path), before);
      }
    }
    // Checked after success and failure alike, as a temporary must not remain in either case. The
    // long path row expects just the outermost of its nested folders.
    EXPECT_EQ(dir.Names(), c.names);
  }
}

struct AppendCase {
  const char* name;
  std::function<std::string(const test::TempDir&)> setup;  // gives the path to append to
  // An empty string is not the same as nullptr: it stands for a file that opens and has nothing in
  // it yet.
  const char* before;  // the file's content before; nullptr: the opening must fail
};

TEST(FileIoEverywhere, AppendsToRegularFilesOnly) {
  const AppendCase cases[] = {
      {"new file", [](const test::TempDir& dir) { return dir.File("log.txt"); }, ""},
      {"existing file",
       [](const test::TempDir& dir) {
         dir.Write("log.txt", "old\r\n");
         return dir.File("log.txt");
       },
       "old\r\n"},
      {"umlaut name",
       [](const test::TempDir& dir) {
         dir.Write(kUmlautName, "alt");
         return dir.File(kUmlautName);
       },
       "alt"},
      {"path longer than 260 characters",
       [](const test::TempDir& dir) { return LongPath(dir, "log.txt"); }, ""},
      {"read-only file",
       [](const test::TempDir& dir) {
         dir.Write("log.txt", "old");
         MakeReadOnly(dir.File("log.txt"));
         return dir.File("log.txt");
       },
       nullptr},
      {"missing folder", [](const test::TempDir& dir) { return dir.File("none/log.txt"); },
       nullptr},
      {"folder",
       [](const test::TempDir& dir) {
         fs::create_directory(dir.path() / "log.txt");
         return dir.File("log.txt");
       },
       nullptr},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.setup(dir);
    if (c.before == nullptr) {
      try {
        // The constructor does the opening, so the failure must come from here and not from a
        // first Append.
        AppendFile file(path);
        ADD_FAILURE() << "opened";
      } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Datei lässt sich nicht öffnen: " + path);
        EXPECT_EQ(error.failure(), FileFailure::kOpen);
      }
      continue;
    }
    AppendFile file(path);
    EXPECT_TRUE(file.IsOpen());
    file.Append("one\r\n");
    // Each append is in the file before the next begins, while the file stays open.
    EXPECT_EQ(test::TempDir::ReadAt(path), std::string(c.before) + "one\r\n");
    file.Append("two\r\n");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // An append after Close must throw and leave no trace: the comparison below would show
    // "three". For the row that starts with "alt" the file ends as "altone\r\ntwo\r\n", with
    // nothing added between the parts.
    EXPECT_THROW(file.Append("three"), FileError);
    EXPECT_EQ(test::TempDir::ReadAt(path), std::string(c.before) + "one\r\ntwo\r\n");
  }
}

TEST(FileIoEverywhere, AStampChangesWithTheFile) {
  test::TempDir dir;
  const std::string path = dir.File("KVPORTS.CFG");
  // A missing file is an answer, not an error: the stamp says so and nothing is thrown.
  EXPECT_FALSE(StampOfFile(path).exists);
  dir.Write("KVPORTS.CFG", "COM1=a\n");
  const FileStamp first = StampOfFile(path);
  EXPECT_TRUE(first.exists);
  // "COM1=a\n" is 7 bytes; the size would be 8 if the line end were written as CR LF.
  EXPECT_EQ(first.size, 7u);
  EXPECT_EQ(StampOfFile(path), first);
  // The time stamps are on the clock FileClockNowNs reads: not after now, and not long before.
  const std::int64_t now = FileClockNowNs();
  // Allows the file's time to be up to 10 ms ahead of the clock, and in the next check less than
  // 600 seconds behind it.
  EXPECT_LE(first.modified_ns, now + 10'000'000);
  EXPECT_GT(first.modified_ns, now - 600'000'000'000);
  // One letter more makes 8 bytes, so the stamps differ by size even when both writes get the same
  // time.
  dir.Write("KVPORTS.CFG", "COM1=ab\n");
  EXPECT_NE(StampOfFile(path), first);
}

}  // namespace
}  // namespace kv
