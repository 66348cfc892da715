// What a table upload costs in wall time through the real serial port against kelvane-sim on a
// pseudo-terminal with line time, next to the bound the line sets for the bytes that crossed it:
// once from the dialogue line with the switch-over, once with the device already in update mode.
// With --without-line-time the device takes the PC's bytes as fast as the terminal passes them,
// so the run beats the line and the benchmark must fail (that is how its check is tested).
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "good_tables.h"
#include "line_bound.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "support/chooser_stub.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"
#include "support/waiting_ui.h"
#include "tables/updatetab.h"

namespace {

int Run(const char* what, const char* device, bool line_time) {
  kv::test::TempDir dir;
  std::vector<std::string> args = {"--delays", device, "line=9600E"};
  if (line_time) {
    args.insert(args.begin(), "--line-time");
  }
  kv::test::SimProgram sim(args);
  const std::string path = sim.TerminalPath();
  if (path.rfind("/dev/", 0) != 0) {
    std::fprintf(stderr, "kelvane-sim did not start: %s\n", path.c_str());
    return 1;
  }
  kv::PortMap ports(dir.File("KVPORTS.CFG"));
  ports.Override(1, path);
  const kv::RoutedComm::Opener opener = [](const std::string& name) {
    return std::make_unique<kv::QtCommControl>(name);
  };
  kv::SteadyClock clock;
  kv::RoutedComm due_port(ports, opener);
  kv::RoutedComm duep_port(ports, opener);
  kv::bench::LineTally tally;
  kv::bench::CountingComm due(due_port, tally, clock);
  kv::bench::CountingComm duep(duep_port, tally, clock);
  kv::test::WaitingUi ui;
  kv::Settings settings;
  settings.Parity = "E";
  kv::Verbindungstest verbindungstest(due, settings, clock, ui);
  kv::test::ChooserStub chooser(settings);
  kv::updatetab window(duep, settings, clock, ui, verbindungstest, chooser);
  kv::bench::LoadGoodTables(window, chooser);

  const double start = clock.Now();
  const kv::UploadResult result = window.UploadTables();
  const double wall = clock.Now() - start;
  const bool ok = result.outcome == kv::UploadOutcome::kDone;
  return kv::bench::Report(what, ok, ui.Last(), tally, wall, kv::bench::EndAndReadDelays(sim));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool line_time = !(argc > 1 && std::strcmp(argv[1], "--without-line-time") == 0);
  int status =
      Run("Table upload of 64 blocks from the dialogue line (switch-over)", "KV3", line_time);
  if (status == 0) {
    status = Run("Table upload of 64 blocks, the device already in update mode", "KV3?mode=update",
                 line_time);
  }
  return status;
}
