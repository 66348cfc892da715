#include "link/qt_comm_control.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/clock.h"
#include "base/errors.h"
#include "base/qt_event_pump.h"
#include "base/settings.h"
#include "link/line_settings.h"
#include "link/update_link.h"
#include "support/qt_app.h"

namespace kv {
namespace {

// A pseudo-terminal pair: the program opens the slave by its path, the test plays the device on
// the master.
class Pty {
 public:
  Pty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    path_ = name;
  }
  ~Pty() {
    CloseMaster();
    close(slave_);
  }
  // The far end goes away, as when kelvane-sim drops its terminal or an adapter is pulled.
  void CloseMaster() {
    if (master_ >= 0) {
      close(master_);
      master_ = -1;
    }
  }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  termios LineOf() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string ReadFor(std::chrono::milliseconds wait) const {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
      char buf[256];
      fd_set set;
      FD_ZERO(&set);
      FD_SET(master_, &set);
      timeval tv{0, 10000};
      if (select(master_ + 1, &set, nullptr, nullptr, &tv) > 0) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
          out.append(buf, static_cast<std::size_t>(n));
        }
      }
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Reads from the control until it delivered the expected length or a second passed.
std::string ReadFromControl(QtCommControl& comm, std::size_t expected) {
  QtEventPump pump;
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (got.size() < expected && std::chrono::steady_clock::now() < end) {
    pump.Yield(0.005);
    got += comm.ReadAll();
  }
  return got;
}

// A Linux pseudo-terminal keeps the baud rate and the odd-parity flag of its settings but drops
// the parity enable and the data bits, so those two are what a pty can show. A control opened
// again after a close (as the port layer keeps it) sets the line as a new control does, whatever
// the opening before set, and bytes come through.
TEST(QtCommControl, SettingsTextSetsBaudRateAndParityOnTheLine) {
  test::QtApp();
  struct Case {
    const char* settings;
    speed_t speed;
    bool odd;
  };
  const Case cases[] = {
      {"2400,E,7,1", B2400, false},   {"4800,O,7,1", B4800, true},    {"9600,O,7,1", B9600, true},
      {"19200,E,7,1", B19200, false}, {"19200,n,8,1", B19200, false}, {"9600,O,7,1", B9600, true},
  };
  Pty pty;
  QtCommControl reopened(pty.path());
  for (const Case& c : cases) {
    QtCommControl fresh(pty.path());
    for (QtCommControl* comm : {&fresh, &reopened}) {
      const char* which = comm == &fresh ? "new control" : "opened again";
      comm->SetSettings(c.settings);
      comm->Open();
      const termios line = pty.LineOf();
      EXPECT_EQ(cfgetospeed(&line), c.speed) << c.settings << ", " << which;
      EXPECT_EQ(cfgetispeed(&line), c.speed) << c.settings << ", " << which;
      EXPECT_EQ((line.c_cflag & PARODD) != 0, c.odd) << c.settings << ", " << which;
      EXPECT_EQ(line.c_cflag & CRTSCTS, 0u) << c.settings << ", " << which;
      EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u) << c.settings << ", " << which;
      pty.Write("A");
      EXPECT_EQ(ReadFromControl(*comm, 1), "A") << c.settings << ", " << which;
      comm->Close();
    }
  }
}

// Each change of an open port reaches the line at once, parity included: the terminal's odd
// flag follows every change, also back to a parity the port was opened with.
TEST(QtCommControl, ChangingTheSettingsOfAnOpenPortTakesEffectAtOnce) {
  test::QtApp();
  struct Step {
    const char* settings;
    speed_t speed;
    bool odd;
  };
  const Step steps[] = {
      {"9600,O,7,1", B9600, true},    {"9600,E,7,1", B9600, false}, {"9600,O,7,1", B9600, true},
      {"19200,n,8,1", B19200, false}, {"2400,O,7,1", B2400, true},  {"2400,E,7,1", B2400, false},
  };
  Pty pty;
  QtCommControl comm(pty.path());
  comm.SetSettings("9600,E,7,1");
  comm.Open();
  for (const Step& step : steps) {
    comm.SetSettings(step.settings);
    const termios line = pty.LineOf();
    EXPECT_EQ(cfgetospeed(&line), step.speed) << step.settings;
    EXPECT_EQ((line.c_cflag & PARODD) != 0, step.odd) << step.settings;
  }
}

TEST(QtCommControl, BytesGoBothWays) {
  test::QtApp();
  Pty pty;
  QtCommControl comm(pty.path());
  comm.SetSettings("19200,n,8,1");
  comm.Open();
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<char>(b));
  }
  comm.Write(all);
  EXPECT_EQ(pty.ReadFor(std::chrono::milliseconds(300)), all);
  pty.Write("A");
  pty.Write("K\r");
  EXPECT_EQ(ReadFromControl(comm, 3), "AK\r");
  EXPECT_EQ(comm.ReadAll(), "");
}

// More than the terminal holds: the write waits for room while the far end reads, and every byte
// arrives, in order.
TEST(QtCommControl, AWriteLargerThanTheDriverTakesAtOnceArrivesWhole) {
  test::QtApp();
  Pty pty;
  QtCommControl comm(pty.path());
  comm.SetSettings("115200,n,8,1");
  comm.Open();
  std::string all;
  for (int i = 0; i < 256 * 1024; ++i) {
    all.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  }
  std::string got;
  std::thread device([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < all.size() && std::chrono::steady_clock::now() < end) {
      got += pty.ReadFor(std::chrono::milliseconds(20));
    }
  });
  comm.Write(all);
  device.join();
  ASSERT_EQ(got.size(), all.size());
  EXPECT_TRUE(got == all) << "the bytes arrived out of order or changed";
}

// A write the far end cannot take fails as a port failure and leaves the port closed: one
// nobody reads (its limit passes), and one after the far end went away.
TEST(QtCommControl, AWriteTheLineDoesNotTakeIsAPortError) {
  test::QtApp();
  for (const bool far_end_gone : {false, true}) {
    SCOPED_TRACE(far_end_gone ? "far end gone" : "nobody reads");
    Pty pty;
    QtCommControl comm(pty.path());
    comm.SetSettings("115200,n,8,1");
    comm.Open();
    if (far_end_gone) {
      pty.CloseMaster();
    }
    EXPECT_THROW(comm.Write(std::string(far_end_gone ? 1 : 4 * 1024 * 1024, 'x')), PortError);
    EXPECT_FALSE(comm.IsOpen());
  }
}

TEST(QtCommControl, FailuresArePortErrors) {
  test::QtApp();
  QtCommControl missing("/dev/does-not-exist-kv");
  missing.SetSettings("9600,O,7,1");
  EXPECT_THROW(missing.Open(), PortError);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_THROW(missing.Write("S"), PortError);
  EXPECT_THROW(missing.ReadAll(), PortError);
  EXPECT_THROW(missing.SetSettings("9600,X,7,1"), PortError);
}

// A pulled adapter ends the wait of a block at once: the block's reply wait (10 s here) is not
// waited out, the link reports the port failure, and the control's next read fails too.
TEST(QtCommControl, AFarEndThatClosesEndsTheReplyWaitAsAPortFailure) {
  test::QtApp();
  Pty pty;
  QtCommControl comm(pty.path());
  SteadyClock clock;
  QtEventPump pump;
  Settings settings;
  UpdateLink link(comm, settings, clock, pump);
  comm.SetSettings("19200,n,8,1");
  comm.Open();
  // The device admits the block, takes the frame, and its end of the line is gone before any
  // reply.
  std::thread device([&pty] {
    const std::string got = pty.ReadFor(std::chrono::milliseconds(300));
    if (got == "S") {
      pty.Write("A");
    }
    pty.ReadFor(std::chrono::milliseconds(300));
    pty.CloseMaster();
  });
  const double start = clock.Now();
  const Bytes reply = link.SendBlock('P', 0, std::string(256, 'x'), 10.0);
  const double took = clock.Now() - start;
  device.join();
  EXPECT_EQ(reply, "");
  EXPECT_TRUE(link.PortFailed());
  EXPECT_LT(took, 10.0) << "the reply wait ran to its time-out";
  std::printf("pulled adapter: the 10 s reply wait ended after %.3f s\n", took);
  EXPECT_THROW(comm.ReadAll(), PortError);
}

}  // namespace
}  // namespace kv
