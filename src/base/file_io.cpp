#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>

#include "base/errors.h"

namespace kv {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Symbolic links followed before a chain counts as a loop (the system's own limit is 40).
constexpr int kMaxLinkHops = 40;
// Attempts at a free temporary name before the write gives up.
constexpr int kMaxTempAttempts = 100;
// The part of the target's name kept in the temporary name, so that the name stays within the
// file system's limit.
constexpr std::size_t kMaxTempStem = 200;

std::string OpenFailure(const std::string& path) {
  return "Datei lässt sich nicht öffnen: " + path;
}
std::string ReadFailure(const std::string& path) {
  return "Datei lässt sich nicht lesen: " + path;
}
std::string WriteFailure(const std::string& path) {
  return "Datei lässt sich nicht schreiben: " + path;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close (a delayed write error) is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Appends up to `limit` bytes read from fd; stops early at the end of the file. Throws on a read
// error.
void ReadInto(int fd, Bytes& content, std::size_t limit, const std::string& path) {
  while (limit > 0) {
    const std::size_t chunk = limit < kReadChunk ? limit : kReadChunk;
    const std::size_t old_size = content.size();
    content.resize(old_size + chunk);
    const ssize_t got = ::read(fd, content.data() + old_size, chunk);
    if (got < 0) {
      content.resize(old_size);
      if (errno == EINTR) {
        continue;
      }
      throw FileError(ReadFailure(path));
    }
    content.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) {
      return;
    }
    limit -= static_cast<std::size_t>(got);
  }
}

int OpenForReading(const std::string& path) {
  int fd;
  // Without O_NONBLOCK the opening of a FIFO waits for a writer that may never come.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw FileError(OpenFailure(path));
  }
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  // The reads themselves block as usual; a FIFO without a writer then reads as empty.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw FileError(OpenFailure(path));
  }
  return fd;
}

bool WriteAll(int fd, const Bytes& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Target {
  std::string path;  // links followed
  bool exists = false;
  struct stat st {};
};

// Follows symbolic links to the file they name; a link to a file that does not exist yet names
// the file to create.
Target ResolveTarget(const std::string& path) {
  Target target;
  target.path = path;
  for (int hop = 0;; ++hop) {
    if (::lstat(target.path.c_str(), &target.st) != 0) {
      if (errno == ENOENT) {
        return target;
      }
      throw FileError(WriteFailure(path));
    }
    if (!S_ISLNK(target.st.st_mode)) {
      if (S_ISDIR(target.st.st_mode)) {
        throw FileError(WriteFailure(path));
      }
      target.exists = true;
      return target;
    }
    if (hop == kMaxLinkHops) {
      throw FileError(WriteFailure(path));
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t size = ::readlink(target.path.c_str(), link.data(), link.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= link.size()) {
      throw FileError(WriteFailure(path));
    }
    link.resize(static_cast<std::size_t>(size));
    target.path = link[0] == '/' ? link : FolderOf(target.path) + "/" + link;
  }
}

// A read-only file is refused even where the process could write it anyway (as root), as the
// read-only attribute of a file means.
bool Writable(const Target& target) {
  if (!target.exists) {
    return true;
  }
  return (target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::access(target.path.c_str(), W_OK) == 0;
}

std::string RandomTag() {
  static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                static_cast<std::uint64_t>(::getpid())};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::uint64_t bits = generator();
  std::string tag;
  for (int i = 0; i < 10; ++i) {
    tag.push_back(kDigits[bits & 31]);
    bits >>= 5;
  }
  return tag;
}

// Writes the content into a new file beside the target and flushes it to disk; gives its name.
std::string PrepareBeside(const Target& target, const Bytes& content, const std::string& path) {
  const std::string folder = FolderOf(target.path);
  const std::string stem = NameOf(target.path).substr(0, kMaxTempStem);
  // A new file gets the mode a plain creation would give it; a replaced file gets its own below.
  const mode_t create_mode = target.exists ? S_IRUSR | S_IWUSR : 0666;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kMaxTempAttempts && fd < 0; ++attempt) {
    temp = folder + "/." + stem + "." + RandomTag() + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
    if (fd < 0 && errno != EEXIST && errno != EINTR) {
      break;
    }
  }
  if (fd < 0) {
    throw FileError(WriteFailure(path));
  }
  FileDescriptor file(fd);
  bool ok = true;
  if (target.exists) {
    // The owner can be kept only by a privileged process; the mode always. fchown first: it may
    // clear the set-id bits that fchmod then puts back.
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, target.st.st_uid, target.st.st_gid);
    }
    ok = ::fchmod(fd, target.st.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
  ok = file.Close() && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    throw FileError(WriteFailure(path));
  }
  return temp;
}

void WriteInto(const std::string& target, const Bytes& content, const std::string& path) {
  int fd;
  do {
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw FileError(WriteFailure(path));
  }
  FileDescriptor file(fd);
  const bool written = WriteAll(fd, content);
  if (!file.Close() || !written) {
    throw FileError(WriteFailure(path));
  }
}

// So that the rename itself survives a power loss; a folder that cannot be flushed changes
// nothing about the file.
void FlushFolder(const std::string& file) {
  const int fd = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

Bytes ReadFileBytes(const std::string& path, std::size_t max_size) {
  FileDescriptor file(OpenForReading(path));
  struct stat st {};
  if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::uintmax_t>(st.st_size) > max_size) {
    throw FileError(ReadFailure(path));
  }
  Bytes content;
  // One byte more than allowed tells a file of exactly max_size bytes from a longer one; files
  // whose size the system does not know (/proc, FIFOs, devices) are found out so.
  ReadInto(file.get(), content, max_size == SIZE_MAX ? max_size : max_size + 1, path);
  if (content.size() > max_size) {
    throw FileError(ReadFailure(path));
  }
  return content;
}

Bytes ReadFilePrefix(const std::string& path, std::size_t count) {
  FileDescriptor file(OpenForReading(path));
  Bytes content;
  ReadInto(file.get(), content, count, path);
  return content;
}

void WriteFileAtomically(const std::string& path, const Bytes& content) {
  OutputFiles output;
  output.Add(path, content);
  output.Commit();
}

OutputFiles::~OutputFiles() {
  Discard();
}

void OutputFiles::Discard() {
  for (const Pending& p : pending_) {
    if (!p.temp.empty()) {
      ::unlink(p.temp.c_str());
    }
  }
  pending_.clear();
}

void OutputFiles::Add(const std::string& path, const Bytes& content) {
  const Target target = ResolveTarget(path);
  if (!Writable(target)) {
    throw FileError(WriteFailure(path));
  }
  Pending pending{path, target.path, "", ""};
  if (target.exists && !S_ISREG(target.st.st_mode)) {
    // A device or FIFO is written at Commit; opening a FIFO waits for its reader.
    pending.content = content;
  } else {
    pending.temp = PrepareBeside(target, content, path);
  }
  pending_.push_back(std::move(pending));
}

void OutputFiles::Commit() {
  // Devices first: they are the outputs that can still fail. A rename beside the file does not,
  // short of the folder changing meanwhile.
  for (const Pending& p : pending_) {
    if (p.temp.empty()) {
      WriteInto(p.target, p.content, p.path);
    }
  }
  for (Pending& p : pending_) {
    if (p.temp.empty()) {
      continue;
    }
    if (::rename(p.temp.c_str(), p.target.c_str()) != 0) {
      const std::string path = p.path;
      Discard();
      throw FileError(WriteFailure(path));
    }
    p.temp.clear();
    FlushFolder(p.target);
  }
  pending_.clear();
}

GrowingFile::GrowingFile(const std::string& path) : path_(path) {
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    throw FileError(OpenFailure(path));
  }
  // Non-blocking only for the opening, so a FIFO without a reader fails instead of hanging.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Close();
    throw FileError(OpenFailure(path));
  }
}

GrowingFile::~GrowingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void GrowingFile::Append(std::string_view piece) {
  if (fd_ < 0) {
    throw FileError(WriteFailure(path_));
  }
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t put = ::write(fd_, piece.data() + done, piece.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // Half a piece is taken back; where that cannot be done (a device) it never reached a file.
    if (done > 0) {
      (void)!::ftruncate(fd_, static_cast<off_t>(size_));
    }
    ::close(fd_);
    fd_ = -1;
    throw FileError(WriteFailure(path_));
  }
  size_ += piece.size();
}

void GrowingFile::Close() {
  if (fd_ >= 0) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      throw FileError(WriteFailure(path_));
    }
  }
}

}  // namespace kv
