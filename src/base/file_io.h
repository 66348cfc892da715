#pragma once
// Every file the program reads or writes goes through here.
//
// Reading: each reader names the largest file of its kind it accepts, well above any real one,
// so that a wrong or endless file (/dev/zero, a FIFO fed forever) is refused instead of filling
// the memory. Every read error counts; what was read before it is never taken for content.
//
// Writing: a file is written whole or not at all. The bytes go into a temporary file with a
// unique name beside the real target (a symbolic link is followed; the link itself stays), which
// gets the target's permission bits, is flushed to disk and renamed over the target. A target
// that is not a regular file (a device such as /dev/null, a FIFO) is written into directly and
// never replaced. A read-only target is refused. Nothing else in the folder is touched: a
// neighbouring NAME.tmp stays, and a temporary file left by a killed run is never reused.
//
// Appending: a log is opened once and each append goes to the file at once; an append that
// fails leaves the file as it was before it. Only a regular file is appended to.
//
// A FIFO never makes anything wait for ever: a reader reads one without a writer as empty, an
// appender refuses it at once, and a write into a FIFO target waits a few seconds at most for
// its reader to come.
//
// The work is done by the platform's own calls (file_io_posix.cpp, file_io_win32.cpp); paths are
// UTF-8 on both, and the messages are the same.
//
// All failures are FileError with one of the messages below and the step that failed; the callers
// turn them into their own messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace kv {

// The whole file. Throws FileError when it cannot be opened or read, or when it holds more than
// max_size bytes.
Bytes ReadFileBytes(const std::string& path, std::size_t max_size);

// The first `count` bytes of the file, or fewer when it is shorter (the caller checks the size):
// a longer file is read no further, so this is the read for files of a fixed length. Throws
// FileError when it cannot be opened or read.
Bytes ReadFilePrefix(const std::string& path, std::size_t count);

// Writes the file as described above. Throws FileError ("Datei lässt sich nicht schreiben: " +
// path); the old file then stays as it was.
void WriteFileAtomically(const std::string& path, const Bytes& content);

// A file only ever appended to, open from the constructor to Close.
class AppendFile {
 public:
  // Opens the file for appending and creates it when it does not exist. Throws FileError
  // ("Datei lässt sich nicht öffnen: " + path, FileFailure::kOpen) when it cannot be opened,
  // when it is read-only, and when it is a folder, a device or a FIFO.
  explicit AppendFile(const std::string& path);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Writes the bytes at the end of the file before it returns. Throws FileError ("Datei lässt
  // sich nicht schreiben: " + path, FileFailure::kWrite); the file then ends where it did before.
  void Append(const Bytes& bytes);
  // Closes the file; the appends have all been written already.
  void Close();
  bool IsOpen() const { return open_; }

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // the platform's descriptor or handle
  bool open_ = false;
};

// What tells one state of a file from another without reading it: a file that is replaced, grows
// or is written again has another stamp (within the file system's time stamp resolution).
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // the file's number on its device
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);
// The time now on the clock of the stamps' time stamps.
std::int64_t FileClockNowNs();

// Several outputs of one operation that appear together or not at all: Add writes each beside its
// target; Commit puts them all in place. When an Add fails, nothing has been put in place, and a
// set destroyed without Commit removes its temporary files, so every target stays as it was.
//
//   OutputFiles outputs;
//   outputs.Add(image_path, image);    // throws FileError: nothing written
//   outputs.Add(linked_path, linked);
//   outputs.Commit();
class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Prepares one output. Throws FileError ("Datei lässt sich nicht schreiben: " + path).
  void Add(const std::string& path, const Bytes& content);

  // Writes the outputs that are devices or FIFOs, then renames the others over their targets, in
  // the order they were added. Throws FileError; outputs before the failing one stay written.
  void Commit();

 private:
  struct Pending {
    std::string path;    // as the caller named it, for the message
    std::string target;  // where the bytes go, links followed
    std::string temp;    // the prepared file beside it; "" for a device or FIFO
    Bytes content;       // kept only for a device or FIFO
  };
  void Discard();
  std::vector<Pending> pending_;
};

}  // namespace kv
