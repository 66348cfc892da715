// What the KV II and the KV III program update cost in wall time through the real serial port
// against kelvane-sim on a pseudo-terminal with line time, next to the bound the line sets for
// the bytes that crossed it. With --without-line-time the device takes the PC's bytes as fast as
// the terminal passes them, so the run beats the line and the benchmark must fail.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "line_bound.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "support/chooser_stub.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"
#include "support/waiting_ui.h"
#include "update/program_fixtures.h"
#include "update/program_update.h"

namespace {

template <class UpdateWindow>
int Run(const char* what, const char* device, const kv::Bytes& program, bool line_time) {
  kv::test::TempDir dir;
  dir.Write("fw.pro", program);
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
  kv::test::ChooserStub chooser(settings, dir.File("fw.pro"));
  UpdateWindow window(duep, settings, clock, ui, verbindungstest, chooser);
  window.ChPro.checked = true;
  window.ChProClick();

  const double start = clock.Now();
  window.ProStartClick();
  const double wall = clock.Now() - start;
  const bool ok = window.LastEnd() == kv::ProgramUpdateEnd::kSucceeded;
  return kv::bench::Report(what, ok, ui.Last(), tally, wall, kv::bench::EndAndReadDelays(sim));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool line_time = !(argc > 1 && std::strcmp(argv[1], "--without-line-time") == 0);
  namespace t = kv::test;
  int status = Run<kv::UpdateproKv3>(
      "KV III program update, 256 pages", "KV3",
      t::WriteProgramFile(t::WithKv3Checksum(t::PatternPages(256, 3))), line_time);
  if (status == 0) {
    status = Run<kv::updatepro>("KV II program update, 128 pages", "KV2",
                                t::WriteProgramFile(t::PatternPages(128, 3)), line_time);
  }
  return status;
}
