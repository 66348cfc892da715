#pragma once
// What base/file_io asks of the platform; file_io_posix.cpp and file_io_win32.cpp give it. Only
// file_io's own sources include this.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/errors.h"

namespace kv::file_io_platform {

inline FileError OpenFailure(const std::string& path) {
  return FileError("Datei lässt sich nicht öffnen: " + path, FileFailure::kOpen);
}
inline FileError ReadFailure(const std::string& path) {
  return FileError("Datei lässt sich nicht lesen: " + path, FileFailure::kRead);
}
inline FileError WriteFailure(const std::string& path) {
  return FileError("Datei lässt sich nicht schreiben: " + path, FileFailure::kWrite);
}

// A file open for reading; a folder is refused at the opening, a FIFO opens without waiting.
class ReadHandle {
 public:
  explicit ReadHandle(const std::string& path);  // throws OpenFailure
  ~ReadHandle();
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  // The size of a regular file; -1 where the system tells none (devices, FIFOs).
  std::int64_t KnownSize() const;
  // Up to `count` bytes into data; 0 at the end. Throws ReadFailure.
  std::size_t Read(char* data, std::size_t count);

 private:
  std::string path_;
  std::intptr_t handle_;
};

// One output made ready beside its target, or a device to be written into.
struct PreparedOutput {
  std::string target;  // where the bytes go (links followed)
  std::string temp;    // the written and flushed file beside it; "" for a device or FIFO
};

// Resolves and checks the target and, for a file, writes the content beside it. Throws
// WriteFailure for `path`; nothing is left behind then.
PreparedOutput PrepareOutput(const std::string& path, const Bytes& content);
// Writes the content into a device or FIFO. Throws WriteFailure for `path`.
void WriteIntoDevice(const std::string& target, const Bytes& content, const std::string& path);
// Puts the prepared file in the target's place, durably where the system allows; false when it
// could not (the target then is as it was).
bool PutInPlace(const std::string& temp, const std::string& target);
// Ten random letters and digits for a temporary name that no other run picks.
std::string RandomTag();
// Closes a descriptor or handle the platform opened.
void CloseFileHandle(std::intptr_t handle);
// Removes a prepared file that was not put in place.
void RemovePrepared(const std::string& temp);

}  // namespace kv::file_io_platform
