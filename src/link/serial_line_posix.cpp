// The serial line on the POSIX terminal calls.
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include "link/serial_line.h"

namespace kv {

bool IsPseudoTerminal(NativePortHandle handle) {
#if defined(__linux__)
  struct stat st {};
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

bool MayReadAndWrite(const std::string& device) {
  return ::access(device.c_str(), R_OK | W_OK) == 0;
}

void DrainOutput(NativePortHandle handle) {
  ::tcdrain(static_cast<int>(handle));
}

bool HungUp(NativePortHandle handle) {
  pollfd watch{static_cast<int>(handle), POLLIN, 0};
  return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace kv
