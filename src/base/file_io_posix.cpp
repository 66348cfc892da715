// base/file_io on the POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>

#include "base/file_io.h"
#include "base/file_io_platform.h"

namespace kv {
namespace file_io_platform {
namespace {

// Symbolic links followed before a chain counts as a loop (the system's own limit is 40).
constexpr int kMaxLinkHops = 40;
// Attempts at a free temporary name before the write gives up.
constexpr int kMaxTempAttempts = 100;
// The part of the target's name kept in the temporary name, so that the name stays within the
// file system's limit.
constexpr std::size_t kMaxTempStem = 200;
// How long a write into a FIFO waits for a reader to open it, and how often it looks.
constexpr auto kFifoReaderWait = std::chrono::seconds(5);
constexpr auto kFifoReaderPoll = std::chrono::milliseconds(20);

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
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

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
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
      throw WriteFailure(path);
    }
    if (!S_ISLNK(target.st.st_mode)) {
      if (S_ISDIR(target.st.st_mode)) {
        throw WriteFailure(path);
      }
      target.exists = true;
      return target;
    }
    if (hop == kMaxLinkHops) {
      throw WriteFailure(path);
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t size = ::readlink(target.path.c_str(), link.data(), link.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= link.size()) {
      throw WriteFailure(path);
    }
    link.resize(static_cast<std::size_t>(size));
    target.path = link[0] == '/' ? link : FolderOf(target.path) + "/" + link;
  }
}

// A read-only file is refused even where the process could write it anyway (as root), as the
// read-only attribute of a file means.
bool HasWriteBits(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool Writable(const Target& target) {
  if (!target.exists) {
    return true;
  }
  return HasWriteBits(target.st) && ::access(target.path.c_str(), W_OK) == 0;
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
    throw WriteFailure(path);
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
    throw WriteFailure(path);
  }
  return temp;
}

// Opens a device or FIFO for writing. A FIFO opened without O_NONBLOCK would wait for a reader
// that may never come; so the opening is tried again until one came or the wait is over.
int OpenDeviceForWriting(const std::string& target) {
  const auto deadline = std::chrono::steady_clock::now() + kFifoReaderWait;
  for (;;) {
    const int fd = OpenRetrying(target, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= deadline) {
      return fd;
    }
    std::this_thread::sleep_for(kFifoReaderPoll);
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

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

ReadHandle::ReadHandle(const std::string& path) : path_(path), handle_(-1) {
  // Without O_NONBLOCK the opening of a FIFO waits for a writer that may never come.
  const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    throw OpenFailure(path);
  }
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  // The reads themselves block as usual; a FIFO without a writer then reads as empty.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw OpenFailure(path);
  }
  handle_ = fd;
}

ReadHandle::~ReadHandle() {
  ::close(Fd(handle_));
}

std::int64_t ReadHandle::KnownSize() const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    return static_cast<std::int64_t>(st.st_size);
  }
  return -1;
}

std::size_t ReadHandle::Read(char* data, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(Fd(handle_), data, count);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      throw ReadFailure(path_);
    }
  }
}

PreparedOutput PrepareOutput(const std::string& path, const Bytes& content) {
  const Target target = ResolveTarget(path);
  if (!Writable(target)) {
    throw WriteFailure(path);
  }
  if (target.exists && !S_ISREG(target.st.st_mode)) {
    return {target.path, ""};
  }
  return {target.path, PrepareBeside(target, content, path)};
}

void WriteIntoDevice(const std::string& target, const Bytes& content, const std::string& path) {
  const int fd = OpenDeviceForWriting(target);
  if (fd < 0) {
    throw WriteFailure(path);
  }
  FileDescriptor file(fd);
  const int flags = ::fcntl(fd, F_GETFL);
  // Written as a plain opening would: each write waits for the reader to take the bytes.
  bool written = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  written = written && WriteAll(fd, content);
  if (!file.Close() || !written) {
    throw WriteFailure(path);
  }
}

bool PutInPlace(const std::string& temp, const std::string& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return false;
  }
  FlushFolder(target);
  return true;
}

void CloseFileHandle(std::intptr_t handle) {
  ::close(Fd(handle));
}

void RemovePrepared(const std::string& temp) {
  ::unlink(temp.c_str());
}

}  // namespace file_io_platform

using namespace file_io_platform;

AppendFile::AppendFile(const std::string& path) : path_(path) {
  // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting; one with a reader is
  // refused below like every file that is not a regular one.
  const int fd =
      OpenRetrying(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    throw OpenFailure(path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !HasWriteBits(st)) {
    ::close(fd);
    throw OpenFailure(path);
  }
  handle_ = fd;
  open_ = true;
}

void AppendFile::Append(const Bytes& bytes) {
  if (!open_) {
    throw WriteFailure(path_);
  }
  const int fd = Fd(handle_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    throw WriteFailure(path_);
  }
  if (!WriteAll(fd, bytes)) {
    // What part of the bytes went out is taken back, so the file holds no half line.
    [[maybe_unused]] const int ignored = ::ftruncate(fd, st.st_size);
    throw WriteFailure(path_);
  }
}

FileStamp StampOfFile(const std::string& path) {
  FileStamp stamp;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return stamp;
  }
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.file = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified_ns = Nanoseconds(info.st_mtim);
  stamp.changed_ns = Nanoseconds(info.st_ctim);
  return stamp;
}

std::int64_t FileClockNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace kv
