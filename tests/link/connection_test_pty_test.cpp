// End to end: the connection test through the real Qt serial port against kelvane-sim on a
// pseudo-terminal, in real time.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "link/connection_test.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/recording_comm.h"
#include "link/routed_comm.h"
#include "support/qt_app.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"
#include "support/waiting_ui.h"

namespace kv {
namespace {

TEST(ConnectionTestOnPty, FindsTheDeviceAt4800EvenThroughTheSerialPort) {
  test::QtApp();
  test::SimProgram sim({"KV3", "line=4800E"});
  const std::string path = sim.TerminalPath();
  // Fatal on purpose: without a terminal path the search below would have no device to find. rfind
  // from position 0 matches only a prefix.
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "kelvane-sim printed: " << path;

  test::TempDir dir;
  PortMap ports(dir.File("KVPORTS.CFG"));
  // The path is known only once the simulator runs, so port 1 is mapped here and the test writes
  // no KVPORTS.CFG.
  ports.Override(1, path);
  RoutedComm due(ports,
                 [](const std::string& device) { return std::make_unique<QtCommControl>(device); });
  test::RecordingComm comm(due);
  SteadyClock clock;
  test::WaitingUi ui;
  Settings settings;
  // Rate and parity both differ from the simulator's 4800E, so the configured line cannot succeed
  // and a search is needed.
  settings.BaudRate = "9600";
  settings.Parity = "O";
  ConnectionTest test(comm, settings, clock, ui);

  EXPECT_TRUE(test.DetectLine());
  EXPECT_TRUE(ui.messages.empty());
  // The configured 9600,O comes first, then 2400 with E and O, then 4800,E; the search stops
  // there, so 4800,O is never opened.
  EXPECT_EQ(comm.openings,
            (std::vector<std::string>{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1"}));
  EXPECT_EQ(settings.BaudRate, "4800");
  EXPECT_EQ(settings.Parity, "E");
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.DeviceIdent.size(), 21u);
  EXPECT_EQ(settings.DeviceIdent.substr(0, 5), "KV 3 ");
  EXPECT_FALSE(comm.IsOpen());
}

}  // namespace
}  // namespace kv

#endif
