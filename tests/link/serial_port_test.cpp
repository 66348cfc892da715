#include "link/serial_port.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"

namespace kv {
namespace {

// A wait wakes when data is due or at its deadline, give or take its shortest sleep.
constexpr double kWakeSlack = 1e-5;

using test::FakeClock;
using test::FakeComm;
using test::FakePump;

class SerialPortTest : public ::testing::Test {
 protected:
  SerialPortTest() : comm(clock), pump(clock), port(comm, settings, clock, pump) {}

  // Opens the port and lets the peer's bytes arrive at the given virtual times.
  void Arrive(std::initializer_list<std::pair<double, std::string>> arrivals) {
    port.OpenPort();
    const double now = clock.Now();
    for (const auto& [at, bytes] : arrivals) {
      comm.Deliver(bytes, at - (clock.Now() - now));
    }
  }

  FakeClock clock;
  FakeComm comm;
  FakePump pump;
  Settings settings;
  SerialPort port;
};

TEST_F(SerialPortTest, OpenAppliesLineSettingsAndPortBeforeOpening) {
  settings.ComPort = "3";
  settings.BaudRate = "4800";
  settings.Parity = "E";
  port.OpenPort();
  ASSERT_EQ(comm.events.size(), 3u);
  EXPECT_EQ(comm.events[0].what, "settings");
  EXPECT_EQ(comm.events[0].data, "4800,E,7,1");
  EXPECT_EQ(comm.events[1].what, "port");
  EXPECT_EQ(comm.events[1].data, "3");
  EXPECT_EQ(comm.events[2].what, "open");
  EXPECT_TRUE(comm.IsOpen());
  // Opening an open port only applies the settings again.
  port.OpenPort("19200,n,8,1");
  EXPECT_EQ(comm.events.back().what, "port");
  EXPECT_EQ(comm.settings(), "19200,n,8,1");
}

TEST_F(SerialPortTest, ClosePortNeverFailsWhenClosed) {
  port.ClosePort();
  port.OpenPort();
  port.ClosePort();
  port.ClosePort();
  EXPECT_FALSE(comm.IsOpen());
  int closes = 0;
  for (const auto& e : comm.events) {
    closes += e.what == "close";
  }
  EXPECT_EQ(closes, 1);
}

TEST_F(SerialPortTest, PortFailuresReachTheCaller) {
  comm.open_failures = 1;
  EXPECT_THROW(port.OpenPort(), PortError);
  EXPECT_THROW(port.Send("S"), PortError);  // not open
  port.OpenPort();
  comm.fail_reads = true;
  EXPECT_THROW(port.ReceiveAny(), PortError);
  EXPECT_THROW(port.ReceiveFrame(), PortError);
}

TEST_F(SerialPortTest, ReceiveAnyReturnsOneReadWithinTheSecond) {
  struct Case {
    const char* name;
    double at;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"both waiting characters in one piece", 0.0, "AK", "AK"},
      {"late but within the second", 0.99, "A", "A"},
      {"after the second", 1.01, "A", ""},
  };
  for (const Case& c : cases) {
    FakeClock local_clock;
    FakeComm local_comm(local_clock);
    FakePump local_pump(local_clock);
    Settings local_settings;
    SerialPort local_port(local_comm, local_settings, local_clock, local_pump);
    local_port.OpenPort();
    local_comm.Deliver(c.bytes, c.at);
    const double start = local_clock.Now();
    EXPECT_EQ(local_port.ReceiveAny(), c.expected) << c.name;
    const double took = local_clock.Now() - start;
    if (c.expected.empty()) {
      EXPECT_GE(took, 1.0) << c.name;
      EXPECT_LE(took, 1.0 + kWakeSlack) << c.name;
    } else {
      EXPECT_LE(took, c.at + kWakeSlack) << c.name;
    }
  }
}

TEST_F(SerialPortTest, ReceiveAnyDoesNotCollectSeveralReads) {
  port.OpenPort();
  comm.Deliver("A", 0.1);
  comm.Deliver("K", 0.5);
  EXPECT_EQ(port.ReceiveAny(), "A");
  EXPECT_EQ(port.ReceiveAny(), "K");
}

TEST_F(SerialPortTest, ReceiveFrameSplitsAtCrAndKeepsTheRest) {
  port.OpenPort();
  comm.Deliver("12345 6789 : 1,5\rE\r");
  EXPECT_EQ(port.ReceiveFrame(), "12345 6789 : 1,5\r");
  EXPECT_EQ(port.ReceiveBuffer(), "E\r");
  EXPECT_EQ(port.ReceiveFrame(), "E\r");
  EXPECT_EQ(port.ReceiveBuffer(), "");
}

TEST_F(SerialPortTest, ReceiveFrameEndsAfterAnInitialNOrR) {
  port.OpenPort();
  comm.Deliver("NX\r");
  EXPECT_EQ(port.ReceiveFrame(), "N");
  EXPECT_EQ(port.ReceiveBuffer(), "X\r");
  EXPECT_EQ(port.ReceiveFrame(), "X\r");
  comm.Deliver("R");
  EXPECT_EQ(port.ReceiveFrame(), "R");
  // Only a first character ends a frame: R and N inside a frame are data.
  comm.Deliver("ARN\r");
  EXPECT_EQ(port.ReceiveFrame(), "ARN\r");
}

TEST_F(SerialPortTest, ReceiveFrameGivesUpAfterAGapOfOneSecond) {
  port.OpenPort();
  comm.Deliver("123");
  comm.Deliver("4\r", 1.2);
  const double start = clock.Now();
  EXPECT_EQ(port.ReceiveFrame(), "123");
  // The gap counts from the last character, which the first poll took.
  EXPECT_NEAR(clock.Now() - start, 1.0, kWakeSlack);
  EXPECT_EQ(port.ReceiveFrame(), "4\r");
}

TEST_F(SerialPortTest, ReceiveFrameWaitsAsLongAsCharactersKeepComing) {
  port.OpenPort();
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    const std::string c(1, static_cast<char>('a' + i));
    comm.Deliver(c, 0.9 * (i + 1));  // each 0.9 s after the one before
    expected += c;
  }
  comm.Deliver("\r", 0.9 * 21);
  expected += '\r';
  EXPECT_EQ(port.ReceiveFrame(), expected);
  EXPECT_GT(clock.Now(), 18.0);
}

// A clock whose every reading is `step` seconds after the one before: work that takes time.
class SteppingClock final : public Clock {
 public:
  explicit SteppingClock(double step) : step_(step) {}
  double Now() override { return now_ += step_; }
  double SecondsSinceMidnight() override { return now_; }
  std::tm LocalTime() override { return {}; }

 private:
  double step_;
  double now_ = 0.0;
};

// A reply that came in one read is taken without a pass of the event loop for each character;
// when taking the characters takes time, the event loop still runs between them, and what
// arrives meanwhile is read.
TEST(SerialPortBuffered, TheEventLoopRunsBetweenBufferedCharactersOnlyAsTimePasses) {
  const std::string reply = ">03CF03202EE01B58007D0005\r";
  const struct {
    double step;  // seconds each clock reading is after the one before
    long fewest;
    long most;
  } cases[] = {
      {0.0, 0, 1},   // a frame taken at once: no pass for its characters
      {1e-5, 0, 1},  // well inside the period
      {2 * SerialPort::kBufferedPollPeriod, 25, 30},  // a pass before every character
  };
  for (const auto& c : cases) {
    FakeClock fake;
    SteppingClock clock(c.step);
    FakeComm comm(fake);
    FakePump pump(fake);
    Settings settings;
    SerialPort port(comm, settings, clock, pump);
    port.OpenPort();
    port.ReceiveBuffer() = reply;
    comm.Deliver("E\r");
    EXPECT_EQ(port.ReceiveFrame(), reply) << c.step;
    EXPECT_GE(pump.yields, c.fewest) << c.step;
    EXPECT_LE(pump.yields, c.most) << c.step;
    // The bytes that came while the frame was taken wait for the next frame, read or not.
    const Bytes rest = port.ReceiveBuffer() + comm.ReadAll();
    EXPECT_EQ(rest, "E\r") << c.step;
  }
}

TEST_F(SerialPortTest, ReceiveFrameWithNothingGivesAnEmptyFrameAfterOneSecond) {
  port.OpenPort();
  EXPECT_EQ(port.ReceiveFrame(), "");
  EXPECT_NEAR(clock.Now(), 1.0, 1e-6);
}

}  // namespace
}  // namespace kv
