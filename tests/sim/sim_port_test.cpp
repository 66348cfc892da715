#include "sim/sim_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/errors.h"
#include "link/port_map.h"
#include "link/routed_comm.h"
#include "support/fake_clock.h"

namespace kv {
namespace {

using test::FakeClock;

Bytes Talk(CommControl& port, FakeClock& clock, std::string_view bytes) {
  port.Write(bytes);
  Bytes all;
  for (int i = 0; i < 100; ++i) {
    clock.Advance(0.005);
    all += port.ReadAll();
  }
  return all;
}

class SimPortTest : public ::testing::Test {
 protected:
  FakeClock clock;
  SimRegistry registry;
};

// Each exchange opens and closes its own port, as the windows do; the device behind the name
// remembers its steps across all of them.
TEST_F(SimPortTest, DeviceOutlivesItsPorts) {
  const std::string name = "sim:KV3?line=4800E&silent=1";
  {
    auto port = OpenSimPort(name, clock, registry);
    port->SetSettings("4800,E,7,1");
    port->Open();
    EXPECT_EQ(Talk(*port, clock, "S"), "");
    port->Close();
  }
  auto port = OpenSimPort(name, clock, registry);
  port->SetSettings("4800,E,7,1");
  port->Open();
  EXPECT_EQ(Talk(*port, clock, "S"), "A");
  EXPECT_EQ(Talk(*port, clock, "K"), "KV 3 SW 3.40 27.05.08\r");
  EXPECT_EQ(&registry.DeviceFor(name), &registry.DeviceFor(name));
  EXPECT_EQ(registry.DeviceFor(name).steps(), 3);
  // Another spelling is another device.
  EXPECT_EQ(registry.DeviceFor("sim:KV3?silent=1&line=4800E").steps(), 0);
}

TEST_F(SimPortTest, ThroughThePortMapLikeTheProgram) {
  PortMap ports("/nonexistent/KVPORTS.CFG");
  ports.Override(2, "sim:KV2?line=19200O&silent=1");
  RoutedComm comm(
      ports, [this](const std::string& device) { return OpenSimPort(device, clock, registry); });
  comm.SetCommPort(2);
  comm.SetSettings("19200,O,7,1");
  comm.Open();
  EXPECT_EQ(Talk(comm, clock, "S"), "");
  comm.Close();
  comm.Open();
  EXPECT_EQ(Talk(comm, clock, "S"), "A");
  EXPECT_EQ(Talk(comm, clock, "K"), "KV 2 SW 2.31 02.11.01\r");
  comm.Close();
  // A switch to other line settings while open takes effect at once.
  comm.Open();
  comm.SetSettings("19200,E,7,1");
  EXPECT_EQ(Talk(comm, clock, "S"), "");
}

TEST_F(SimPortTest, BehavesLikeAPort) {
  SimDevice& device = registry.Add("sim:mine", SimConfig{});
  SimPort port(device, clock);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_THROW(port.Write("S"), PortError);
  EXPECT_THROW(port.ReadAll(), PortError);
  EXPECT_THROW(port.SetSettings("9600,X,7,1"), PortError);
  EXPECT_NO_THROW(port.Close());
  port.SetSettings("9600,E,7,1");
  port.SetCommPort(3);
  port.Open();
  port.Open();  // already open: nothing happens
  EXPECT_TRUE(port.IsOpen());
  EXPECT_THROW(port.SetCommPort(4), PortError);
  port.SetDtr(true);
  EXPECT_TRUE(port.dtr());

  SimPort second(device, clock);
  second.SetSettings("9600,E,7,1");
  EXPECT_THROW(second.Open(), PortError);  // busy
  EXPECT_THROW(registry.Add("sim:mine", SimConfig{}), PortError);
  port.Close();
  EXPECT_NO_THROW(second.Open());
}

// An answer nobody read before the port closed is gone when it opens again; what the PC sent
// just before closing still reaches the device.
TEST_F(SimPortTest, ClosingKeepsSentBytesAndLosesUnreadAnswers) {
  SimDevice& device = registry.Add("sim:mine", SimConfig{});
  SimPort port(device, clock);
  port.SetSettings("9600,E,7,1");
  port.Open();
  port.Write("S");
  port.Close();
  clock.Advance(0.5);
  EXPECT_EQ(device.units(), std::vector<Bytes>{"S"});
  port.Open();
  clock.Advance(0.5);
  EXPECT_EQ(port.ReadAll(), "");
  // The device is still in its call.
  EXPECT_EQ(Talk(port, clock, "K"), "KV 3 SW 3.40 27.05.08\r");
}

TEST_F(SimPortTest, MalformedNameIsAPortError) {
  EXPECT_THROW(OpenSimPort("sim:KV9", clock, registry), PortError);
  EXPECT_THROW(OpenSimPort("/dev/ttyS0", clock, registry), PortError);
}

TEST_F(SimPortTest, GlobalRegistryIsOneForTheProcess) {
  EXPECT_EQ(&SimRegistry::Global(), &SimRegistry::Global());
  const std::string name = "sim:KV1?line=2400O&level=global%20test";
  auto port = OpenSimPort(name, clock);
  EXPECT_EQ(&SimRegistry::Global().DeviceFor(name).config(),
            &SimRegistry::Global().DeviceFor(name).config());
  port->SetSettings("2400,O,7,1");
  port->Open();
  EXPECT_EQ(Talk(*port, clock, "S"), "A");
  EXPECT_EQ(Talk(*port, clock, "K"), "KV 1 global test\r");
}

}  // namespace
}  // namespace kv
