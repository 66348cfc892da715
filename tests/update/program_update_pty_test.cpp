// End to end: a KV III program update through the real Qt serial port against kelvane-sim on a
// pseudo-terminal, in real time.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include "base/clock.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "support/chooser_stub.h"
#include "support/qt_app.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"
#include "support/waiting_ui.h"
#include "update/program_fixtures.h"
#include "update/program_update.h"

namespace kv {
namespace {

TEST(ProgramUpdateOnPty, AKv3TakesTheWholeProgramThroughTheSerialPort) {
  test::QtApp();
  test::TempDir dir;
  // The checksum goes in before the file is written, because the record sums have to cover it.
  const std::vector<Bytes> pages = test::WithKv3Checksum(test::PatternPages(256, 13));
  dir.Write("fw.pr3", test::WriteProgramFile(pages));
  const std::string saved = dir.File("program.bin");
  // The simulator's line setting has to agree with the BaudRate and Parity set below, or the two
  // ends would not understand each other.
  test::SimProgram sim({"--program=" + saved, "KV3", "line=4800O"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "kelvane-sim printed: " << path;

  PortMap ports(dir.File("KVPORTS.CFG"));
  // Sends port 1 to the pseudo-terminal, whose name is known only once the simulator runs.
  ports.Override(1, path);
  const RoutedComm::Opener opener = [](const std::string& device) {
    return std::make_unique<QtCommControl>(device);
  };
  // The connection test and the update window each get a port object of their own, both routed
  // through the same map.
  RoutedComm due(ports, opener);
  RoutedComm duep(ports, opener);
  SteadyClock clock;
  test::WaitingUi ui;
  Settings settings;
  settings.BaudRate = "4800";
  settings.Parity = "O";
  Verbindungstest verbindungstest(due, settings, clock, ui);
  test::ChooserStub chooser(settings, dir.File("fw.pr3"));
  UpdateproKv3 window(duep, settings, clock, ui, verbindungstest, chooser);
  // Ticking the box and then calling its handler stands for the user's click; the handler loads
  // the file offered by the chooser stub.
  window.ChPro.checked = true;
  window.ChProClick();
  ASSERT_TRUE(window.ProStart.enabled) << (ui.messages.empty() ? "" : ui.messages[0]);
  window.ProStartClick();
  EXPECT_EQ(window.LastEnd(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Programmupdate erfolgreich abgeschlossen!"});
  EXPECT_FALSE(duep.IsOpen());

  // The simulator is ended before program.bin is read, so the file is no longer being changed.
  ASSERT_EQ(sim.End(SIGTERM), 0);
  Bytes expected;
  for (const Bytes& page : pages) {
    // Pages only: the lead and sum bytes of the records do not belong in the device's memory,
    // which leaves 256 * 256 = 65536 bytes.
    expected += page;
  }
  EXPECT_EQ(dir.Read("program.bin"), expected);
}

}  // namespace
}  // namespace kv

#endif
