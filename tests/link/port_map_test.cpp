#include "link/port_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "base/errors.h"
#include "link/line_settings.h"
#include "link/routed_comm.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

TEST(PortMap, NamesFromKvPortsCfgElseTheSystemDefault) {
  test::TempDir dir;
  dir.Write("KVPORTS.CFG",
            "# ports of this bench\r\n"
            "COM1=/dev/ttyUSB0\r\n"
            "  COM2 = sim:KV3?line=4800E  \n"
            "COM3=\n"
            "COMX=/dev/null\n"
            "garbage\n"
            "COM12=/dev/ttyACM1\n");
  PortMap ports(dir.File("KVPORTS.CFG"));
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB0");
  EXPECT_EQ(ports.DeviceFor(2), "sim:KV3?line=4800E");
  EXPECT_EQ(ports.DeviceFor(3), PortMap::DefaultDevice(3));  // empty entry: no entry
  EXPECT_EQ(ports.DeviceFor(12), "/dev/ttyACM1");
  EXPECT_EQ(ports.DeviceFor(4), PortMap::DefaultDevice(4));
#if !defined(_WIN32)
  EXPECT_EQ(PortMap::DefaultDevice(1), "/dev/ttyS0");
  EXPECT_EQ(PortMap::DefaultDevice(4), "/dev/ttyS3");
#endif
  ports.Override(1, "/dev/pts/9");
  EXPECT_EQ(ports.DeviceFor(1), "/dev/pts/9");
  // An edit of the file counts at the next look-up.
  dir.Write("KVPORTS.CFG", "COM2=/dev/ttyUSB7\n");
  EXPECT_EQ(ports.DeviceFor(2), "/dev/ttyUSB7");
}

TEST(PortNumber, IsTheNumericValueOfComPort) {
  const std::pair<const char*, int> cases[] = {{"1", 1},   {"7", 7},  {"\\", 0},
                                               {"", 0},    {"-2", 0}, {"1 2", 12},
                                               {"2.6", 3}, {"3x", 3}, {"99999999999", 0}};
  for (const auto& [text, port] : cases) {
    EXPECT_EQ(PortNumber(text), port) << text;
  }
}

// A time stamp an hour back, as a file has that was edited long before the run.
const std::filesystem::file_time_type kLongAgo =
    std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);

TEST(PortMap, AFileThatStaysAsItWasIsReadOnce) {
  test::TempDir dir;
  dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB0\n");
  std::filesystem::last_write_time(dir.File("KVPORTS.CFG"), kLongAgo);
  PortMap ports(dir.File("KVPORTS.CFG"));
  for (int opening = 0; opening < 9; ++opening) {  // one connection search
    EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB0");
    EXPECT_EQ(ports.DeviceFor(2), PortMap::DefaultDevice(2));
  }
  EXPECT_EQ(ports.FileReads(), 1);
}

TEST(PortMap, EveryChangeOfTheFileCountsAtTheNextLookUp) {
  test::TempDir dir;
  const std::string path = dir.File("KVPORTS.CFG");
  PortMap ports(path);
  dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB0\n");
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB0");
  // The same size again at once: with coarse time stamps, within the same tick.
  dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB1\n");
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB1");
  // An edit of an old file.
  std::filesystem::last_write_time(path, kLongAgo);
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB1");
  dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB2\n");
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB2");
  // Another file of the same size and time stamp moved over it.
  std::filesystem::last_write_time(path, kLongAgo);
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB2");
  dir.Write("other", "COM1=/dev/ttyUSB3\n");
  std::filesystem::last_write_time(dir.File("other"), kLongAgo);
  std::filesystem::rename(dir.File("other"), path);
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB3");
  // Removed, then back.
  std::filesystem::remove(path);
  EXPECT_EQ(ports.DeviceFor(1), PortMap::DefaultDevice(1));
  dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB4\n");
  EXPECT_EQ(ports.DeviceFor(1), "/dev/ttyUSB4");
}

TEST(PortMap, NoFileMeansDefaults) {
  PortMap ports("/nonexistent/KVPORTS.CFG");
  EXPECT_EQ(ports.DeviceFor(2), PortMap::DefaultDevice(2));
}

// A KVPORTS.CFG that is there but cannot be read must not send the opening to the default port.
TEST(PortMap, WindowsOpensComPortsByTheirDeviceName) {
  const struct {
    const char* device;
    const char* opened;
  } cases[] = {
      {"COM1", "\\\\.\\COM1"}, {"COM10", "\\\\.\\COM10"},
      {"com7", "\\\\.\\com7"}, {"\\\\.\\COM7", "\\\\.\\COM7"},
      {"COM", "COM"},          {"COM1x", "COM1x"},
      {"sim:KV3", "sim:KV3"},  {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"XCOM1", "XCOM1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsPortPath(c.device), c.opened) << c.device;
  }
}

TEST(LineSettings, TextsTakenApart) {
  const auto dialogue = ParseLineSettings("4800,E,7,1");
  ASSERT_TRUE(dialogue);
  EXPECT_EQ(dialogue->baud, 4800);
  EXPECT_EQ(dialogue->parity, 'E');
  EXPECT_EQ(dialogue->data_bits, 7);
  EXPECT_EQ(dialogue->stop_bits, 1);
  const auto update = ParseLineSettings(kUpdateLineSettings);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->parity, 'N');
  EXPECT_EQ(update->data_bits, 8);
  for (const char* bad : {"", "9600", "9600,O,7", "9600,X,7,1", "x,O,7,1", "9600,O,9,1",
                          "9600,O,7,3", "9600,OO,7,1", "-1,O,7,1", "9600,\\,7,1"}) {
    EXPECT_FALSE(ParseLineSettings(bad)) << bad;
  }
  EXPECT_EQ(DialogueLineSettings("9600", "O"), "9600,O,7,1");
}

class RoutedCommTest : public ::testing::Test {
 protected:
  RoutedCommTest()
      : ports(dir.File("KVPORTS.CFG")),
        comm(ports, [this](const std::string& device) -> std::unique_ptr<CommControl> {
          opened.push_back(device);
          if (device == "missing") {
            return nullptr;
          }
          auto fake = std::make_unique<test::FakeComm>(clock);
          fake->reopenable = reopenable;
          fake->open_failures = open_failures;
          last = fake.get();
          return fake;
        }) {}

  test::TempDir dir;
  test::FakeClock clock;
  PortMap ports;
  std::vector<std::string> opened;
  test::FakeComm* last = nullptr;
  bool reopenable = false;  // what the controls made from now on say
  int open_failures = 0;    // how many openings each control made from now on refuses
  RoutedComm comm;
};

TEST_F(RoutedCommTest, OpensTheMappedDeviceWithTheSettingsGivenBefore) {
  dir.Write("KVPORTS.CFG", "COM2=dev-two\n");
  comm.SetSettings("4800,E,7,1");
  comm.SetCommPort(2);
  comm.Open();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"dev-two"});
  EXPECT_EQ(last->settings(), "4800,E,7,1");
  EXPECT_TRUE(comm.IsOpen());
  comm.SetSettings("19200,n,8,1");  // reaches the open device at once
  EXPECT_EQ(last->settings(), "19200,n,8,1");
  EXPECT_THROW(comm.SetCommPort(3), PortError);
  comm.Write("S");
  EXPECT_EQ(last->Writes(), std::vector<std::string>{"S"});
  comm.Close();
  EXPECT_FALSE(comm.IsOpen());
  comm.Close();  // closing a closed port is no failure
}

TEST_F(RoutedCommTest, FailuresAsPortErrors) {
  comm.SetCommPort(0);  // ComPort "\" reads as 0
  EXPECT_THROW(comm.Open(), PortError);
  dir.Write("KVPORTS.CFG", "COM1=missing\n");
  comm.SetCommPort(1);
  EXPECT_THROW(comm.Open(), PortError);
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_THROW(comm.Write("S"), PortError);
  EXPECT_THROW(comm.ReadAll(), PortError);
}

TEST_F(RoutedCommTest, ADeviceThatClosedItselfFreesThePortChoice) {
  dir.Write("KVPORTS.CFG", "COM1=dev-one\nCOM2=dev-two\n");
  comm.SetSettings("9600,O,7,1");
  comm.SetCommPort(1);
  comm.Open();
  ASSERT_NE(last, nullptr);
  // The line dropped: the device gave up the port on its own, so the caller's close finds it
  // closed and does nothing.
  last->Close();
  ASSERT_FALSE(comm.IsOpen());
  // Another COM port chosen in the menu: the next opening must reach it.
  EXPECT_NO_THROW(comm.SetCommPort(2));
  EXPECT_NO_THROW(comm.Open());
  EXPECT_EQ(opened, (std::vector<std::string>{"dev-one", "dev-two"}));
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(last->settings(), "9600,O,7,1");
  EXPECT_EQ(last->port(), 2);
}

// A control that may be opened again serves every opening of its device: the opener is asked
// once, and the control gets the settings, port and DTR of each opening. Another device name,
// another port or a control that cannot be reopened each get a new control.
TEST_F(RoutedCommTest, AClosedControlThatCanBeReopenedServesTheNextOpeningOfItsDevice) {
  struct Case {
    const char* what;
    bool reopenable;
    std::function<void(RoutedComm&, test::TempDir&)> between;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"same device", true, [](RoutedComm&, test::TempDir&) {}, {"dev-one"}},
      {"another port",
       true,
       [](RoutedComm& c, test::TempDir&) { c.SetCommPort(2); },
       {"dev-one", "dev-two"}},
      {"the map names another device",
       true,
       [](RoutedComm&, test::TempDir& d) { d.Write("KVPORTS.CFG", "COM1=dev-new\n"); },
       {"dev-one", "dev-new"}},
      {"not reopenable", false, [](RoutedComm&, test::TempDir&) {}, {"dev-one", "dev-one"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("KVPORTS.CFG", "COM1=dev-one\nCOM2=dev-two\n");
    opened.clear();
    reopenable = c.reopenable;
    RoutedComm fresh(ports, [this](const std::string& device) -> std::unique_ptr<CommControl> {
      opened.push_back(device);
      auto fake = std::make_unique<test::FakeComm>(clock);
      fake->reopenable = reopenable;
      last = fake.get();
      return fake;
    });
    fresh.SetCommPort(1);
    fresh.SetSettings("9600,O,7,1");
    fresh.Open();
    fresh.Close();
    c.between(fresh, dir);
    fresh.SetSettings("4800,E,7,1");
    fresh.SetDtr(true);
    fresh.Open();
    EXPECT_EQ(opened, c.opened);
    EXPECT_TRUE(fresh.IsOpen());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->settings(), "4800,E,7,1");
    EXPECT_EQ(last->port(), c.opened.back() == "dev-two" ? 2 : 1);
    // A control kept from the first opening has been opened twice, a new one once.
    const auto openings =
        std::count_if(last->events.begin(), last->events.end(),
                      [](const test::FakeComm::Event& e) { return e.what == "open"; });
    EXPECT_EQ(openings, c.opened.size() == 1 ? 2 : 1);
    // What the second opening set reached the control before it opened.
    const auto open = std::find_if(last->events.rbegin(), last->events.rend(),
                                   [](const test::FakeComm::Event& e) { return e.what == "open"; });
    ASSERT_NE(open, last->events.rend());
    EXPECT_EQ(open->data, "4800,E,7,1");
    const bool dtr_before_open = std::any_of(
        open, last->events.rend(), [](const auto& e) { return e.what == "dtr" && e.data == "1"; });
    EXPECT_TRUE(dtr_before_open);
    fresh.Write("S");
    EXPECT_EQ(last->Writes().back(), "S");
    fresh.Close();
  }
}

// An opening that fails does not keep the control: the next one asks the opener again, and a
// control that closed itself after a failure is not handed out again either.
TEST_F(RoutedCommTest, AFailedOpeningOrAFailedControlIsNotKept) {
  dir.Write("KVPORTS.CFG", "COM1=dev-one\n");
  reopenable = true;
  open_failures = 1;
  EXPECT_THROW(comm.Open(), PortError);
  open_failures = 0;
  comm.Open();
  EXPECT_EQ(opened, (std::vector<std::string>{"dev-one", "dev-one"}));
  last->Close();  // the line dropped
  comm.Open();
  EXPECT_EQ(opened, (std::vector<std::string>{"dev-one", "dev-one", "dev-one"}));
  comm.Close();
  comm.Open();
  EXPECT_EQ(opened.size(), 3U);
}

}  // namespace
}  // namespace kv
