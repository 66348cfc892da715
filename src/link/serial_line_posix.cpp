// The serial line on the POSIX terminal calls.
#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include <chrono>

#include "link/serial_line.h"

namespace kv {

bool IsPseudoTerminal(NativePortHandle handle) {
#if defined(__linux__)
  struct stat st {};
  // st_rdev carries a device number only for device files, so the type is checked first.
  if (::fstat(static_cast<int>(handle), &st) == 0 && S_ISCHR(st.st_mode)) {
    // Unix98 pseudo-terminal slaves have the majors 136 to 143.
    const unsigned dev_major = major(st.st_rdev);
    return dev_major >= 136 && dev_major <= 143;
  }
#else
  static_cast<void>(handle);
#endif
  return false;
}

void ClearOddParityFlag(NativePortHandle handle) {
  termios line{};
  const int fd = static_cast<int>(handle);
  // Written back only when parity is off and the flag is set; otherwise the terminal is left
  // untouched.
  if (::tcgetattr(fd, &line) == 0 && (line.c_cflag & PARENB) == 0 && (line.c_cflag & PARODD) != 0) {
    line.c_cflag &= ~static_cast<tcflag_t>(PARODD);
    ::tcsetattr(fd, TCSANOW, &line);
  }
}

bool MayReadAndWrite(const std::string& device) {
  // This opens nothing, so a port held by another program still gives true; access checks with the
  // real user and group IDs.
  return ::access(device.c_str(), R_OK | W_OK) == 0;
}

void DrainOutput(NativePortHandle handle) {
  ::tcdrain(static_cast<int>(handle));
}

bool WriteAll(NativePortHandle handle, std::string_view bytes, int limit_ms) {
  const int fd = static_cast<int>(handle);
  using std::chrono::steady_clock;
  // One deadline for all the bytes: a partial write does not extend it.
  const steady_clock::time_point end = steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
    // The driver's buffer is full: wait until it has room again.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - steady_clock::now()).count();
    // The rest is rounded up, so 0.3 ms left becomes a wait of 1 ms rather than a poll that
    // returns at once.
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd watch{fd, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    // A time-out or a signal falls through to another write; if that takes nothing once the time
    // is up, the deadline check ends the loop.
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready > 0 && (watch.revents & POLLOUT) == 0) {
      // Hung up or failed: nothing will be taken any more.
      errno = EIO;
      return false;
    }
  }
  return true;
}

bool HungUp(NativePortHandle handle) {
  pollfd watch{static_cast<int>(handle), POLLIN, 0};
  // POLLHUP, POLLERR and POLLNVAL are reported unasked; waiting input alone sets just POLLIN and
  // gives false.
  return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace kv
