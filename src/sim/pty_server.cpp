#include "sim/pty_server.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/errors.h"

namespace kv {
namespace {

constexpr speed_t kIdleSpeed = B38400;

[[noreturn]] void Fail(const std::string& what) {
  throw PortError("kelvane-sim: " + what + ": " + std::strerror(errno));
}

int BaudOf(speed_t speed) {
  switch (speed) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;  // matches no device line
  }
}

}  // namespace

PtyServer::PtyServer(SimConfig config, Clock& clock)
    : own_device_(std::make_unique<SimDevice>(std::move(config), LineSight::kBaudAndOdd)),
      device_(*own_device_),
      clock_(clock) {
  OpenTerminal();
}

PtyServer::PtyServer(SimPeer& peer, Clock& clock) : device_(peer), clock_(clock) {
  OpenTerminal();
}

bool PtyServer::ProgramHasLine() const {
  return SeenLine().baud != BaudOf(kIdleSpeed);
}

PtyServer::~PtyServer() {
  CloseTerminal();
}

void PtyServer::OpenTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) {
    Fail("posix_openpt");
  }
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    CloseTerminal();
    Fail("grantpt/unlockpt");
  }
  char name[256] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) {
    CloseTerminal();
    Fail("ptsname");
  }
  path_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    CloseTerminal();
    Fail("open " + path_);
  }
  // Raw from the start: a program that restores the settings it found when it closes the port
  // must not leave echo on, or the device would hear its own answers.
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) {
    CloseTerminal();
    Fail("tcgetattr");
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // The idle speed, which no program of this system applies: a program that restores what it
  // found when it closes the port leaves the terminal at it, so the server sees when a program
  // has let go of the line.
  cfsetispeed(&tio, kIdleSpeed);
  cfsetospeed(&tio, kIdleSpeed);
  if (tcsetattr(slave_, TCSANOW, &tio) != 0) {
    CloseTerminal();
    Fail("tcsetattr");
  }
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    CloseTerminal();
    Fail("fcntl");
  }
}

void PtyServer::CloseTerminal() {
  if (slave_ >= 0) {
    close(slave_);
    slave_ = -1;
  }
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

LineSettings PtyServer::SeenLine() const {
  termios tio{};
  if (tcgetattr(master_, &tio) != 0) {
    Fail("tcgetattr");
  }
  LineSettings line;
  line.baud = BaudOf(cfgetospeed(&tio));
  const bool odd = (tio.c_cflag & PARODD) != 0;
  line.parity = odd ? 'O' : ((tio.c_cflag & PARENB) != 0 ? 'E' : 'N');
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      line.data_bits = 5;
      break;
    case CS6:
      line.data_bits = 6;
      break;
    case CS7:
      line.data_bits = 7;
      break;
    default:
      line.data_bits = 8;
      break;
  }
  line.stop_bits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
  return line;
}

void PtyServer::ReadIncoming() {
  char buffer[512];
  while (true) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      // The settings the program applied are those of the terminal while its bytes arrive.
      // A terminal, unlike a serial line, does not hold the writer back while its bytes travel,
      // so a program may have closed its port before they are read here: the terminal is idle
      // then, and the bytes went out with the settings the program had before.
      LineSettings line = SeenLine();
      if (line.baud == BaudOf(kIdleSpeed) && program_line_) {
        line = *program_line_;
      } else if (line.baud != BaudOf(kIdleSpeed)) {
        program_line_ = line;
      }
      // The switch-over request is followed at once by a new opening on the update line, whose
      // settings may already stand when the request is read. The request cannot be mistaken,
      // so it counts as sent on the device's dialogue line.
      if (std::string_view(buffer, static_cast<std::size_t>(got)) == "S@UPDATEREQ\r") {
        line = device_.SwitchOverLine();
      }
      const double now = clock_.Now();
      const std::size_t count = static_cast<std::size_t>(got);
      // With line time the bytes arrive one character time after the other.
      const double step = line_time_ ? CharacterTime(line) : 0.0;
      const double first = line_time_ ? std::max(now, incoming_free_at_) + step : now;
      if (line_time_) {
        incoming_free_at_ = first + step * static_cast<double>(count - 1);
      }
      if (!own_device_) {
        device_.HearRun(first, step, line, std::string_view(buffer, count));
        continue;
      }
      for (std::size_t i = 0; i < count; ++i) {
        const int steps = own_device_->steps();
        own_device_->Hear(first + step * static_cast<double>(i), line, buffer[i]);
        if (log_ != nullptr && own_device_->steps() != steps) {
          LogUnit(line);
        }
      }
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    }
    Fail("read " + path_);
  }
}

void PtyServer::LogUnit(const LineSettings& line) const {
  const Bytes& unit = own_device_->units().back();
  *log_ << "kelvane-sim: Schritt " << own_device_->steps() << " bei " << line.baud << ","
        << (line.parity == 'O' ? "ungerade" : "nicht ungerade") << ": ";
  for (const char c : unit.substr(0, 16)) {
    if (Byte(c) >= 0x20 && Byte(c) < 0x7F) {
      *log_ << c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      *log_ << '%' << kHex[Byte(c) >> 4] << kHex[Byte(c) & 15];
    }
  }
  *log_ << (unit.size() > 16 ? " ..." : "") << std::endl;
}

void PtyServer::WriteDue() {
  // A burst goes out in one write once it has fully arrived, as the in-process port hands it
  // over in one read.
  const std::optional<double> next = device_.NextBurstTime();
  const double now = clock_.Now();
  if (!next || *next > now) {
    return;
  }
  const Bytes bytes = device_.Collect(now, SeenLine());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(master_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      // The terminal's buffer is full because nobody reads: like a line nobody listens on.
      return;
    }
  }
}

void PtyServer::Serve(const std::function<bool()>& stop,
                      const std::function<void(const std::string&)>& on_new_path, double max_wait) {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigset_t previous;
  // The ending signals are let through only inside the poll, so none slips in between the stop
  // test and the wait.
  sigprocmask(SIG_BLOCK, &ending, &previous);
  sigset_t during_poll = previous;
  sigdelset(&during_poll, SIGTERM);
  sigdelset(&during_poll, SIGINT);

#if defined(__linux__)
  // With line time the device's answer leaves when it is due, as a UART sends it. The kernel lets
  // a sleeping poll wake up to its timer slack late (50 µs by default, more on a busy machine),
  // and that lateness would count as the program's time against the line: the poll asks for the
  // least slack instead.
  if (line_time_) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }
#endif
  while (!stop()) {
    double wait = max_wait;
    if (const auto next = device_.NextBurstTime()) {
      wait = std::clamp(*next - clock_.Now(), 0.0, max_wait);
    }
    const double whole = std::floor(wait);
    timespec timeout{static_cast<time_t>(whole), static_cast<long>((wait - whole) * 1e9)};
    pollfd watch{master_, POLLIN, 0};
    const int ready = ppoll(&watch, 1, &timeout, &during_poll);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      Fail("poll");
    }
    if ((watch.revents & POLLIN) != 0) {
      ReadIncoming();
    } else if ((watch.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      throw PortError("kelvane-sim: terminal " + path_ + " failed");
    }
    WriteDue();
    if (device_.LineDown(clock_.Now())) {
      // A dropped line: the program's port fails; a new terminal stands for the plugged-in cable.
      // It is announced before the old one closes, so a program that opens the port again at
      // once through a link to the terminal finds the new one.
      const int old_master = master_;
      const int old_slave = slave_;
      master_ = -1;
      slave_ = -1;
      try {
        OpenTerminal();
      } catch (...) {
        close(old_slave);
        close(old_master);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        throw;
      }
      const double now = clock_.Now();
      device_.Attach(now);
      device_.Detach(now);
      on_new_path(path_);
      close(old_slave);
      close(old_master);
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace kv

#endif  // !_WIN32
