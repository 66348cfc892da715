// What the line trace costs a procedure: a table upload through the real serial port against
// kelvane-sim on a pseudo-terminal with line time (every byte takes its time on the line both
// ways), once untraced and once traced, twice over; prints each run and the traced/untraced ratio
// of the medians. The trace is meant to cost nothing measurable (well within 1%).
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "good_tables.h"
#include "link/line_trace.h"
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

struct Run {
  bool ok = false;
  double seconds = 0.0;
  std::string message;
};

// One upload against a fresh kelvane-sim; traced into trace_path when it is not empty.
Run Upload(const std::string& trace_path) {
  kv::test::TempDir dir;
  kv::test::SimProgram sim({"--line-time", "KV3", "line=9600E"});
  const std::string path = sim.TerminalPath();
  if (path.rfind("/dev/", 0) != 0) {
    return {false, 0.0, "kelvane-sim did not start"};
  }
  kv::PortMap ports(dir.File("KVPORTS.CFG"));
  ports.Override(1, path);
  kv::SteadyClock clock;
  std::unique_ptr<kv::LineTrace> trace;
  kv::CommOpener opener = [](const std::string& device) {
    return std::unique_ptr<kv::CommControl>(std::make_unique<kv::QtCommControl>(device));
  };
  if (!trace_path.empty()) {
    trace = std::make_unique<kv::LineTrace>(trace_path, clock, "bench", [](const std::string& m) {
      std::fprintf(stderr, "%s\n", m.c_str());
    });
    opener = kv::TracingOpener(opener, *trace);
  }
  kv::RoutedComm due(ports, opener);
  kv::RoutedComm duep(ports, opener);
  kv::test::WaitingUi ui;
  kv::Settings settings;
  settings.Parity = "E";
  kv::Verbindungstest verbindungstest(due, settings, clock, ui);
  kv::test::ChooserStub chooser(settings);
  kv::updatetab window(duep, settings, clock, ui, verbindungstest, chooser);
  kv::bench::LoadGoodTables(window, chooser);
  const double start = clock.Now();
  const kv::UploadResult result = window.UploadTables();
  Run run;
  run.seconds = clock.Now() - start;
  run.ok = result.outcome == kv::UploadOutcome::kDone;
  run.message = run.ok ? "ok" : ui.Last();
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kv::test::TempDir out;
  const std::string trace_path = out.File("upload.trace");
  std::vector<double> plain;
  std::vector<double> traced;
  bool ok = true;
  std::printf("Table upload through a pty with line time, 64 blocks at 19200 baud:\n");
  for (int round = 1; round <= 2; ++round) {
    const Run a = Upload("");
    const Run b = Upload(trace_path);
    ok = ok && a.ok && b.ok;
    plain.push_back(a.seconds);
    traced.push_back(b.seconds);
    std::printf("  round %d: untraced %.3f s (%s), traced %.3f s (%s, trace %zu bytes)\n", round,
                a.seconds, a.message.c_str(), b.seconds, b.message.c_str(),
                out.Read("upload.trace").size());
  }
  const double p = Median(plain);
  const double t = Median(traced);
  std::printf("  median untraced %.3f s, traced %.3f s, traced/untraced %.4f (%+.2f%%)\n", p, t,
              t / p, (t / p - 1.0) * 100.0);
  return ok ? 0 : 1;
}
