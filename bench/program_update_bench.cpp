// What a KV III program update costs in wall time through the real serial port against
// kelvane-sim on a pseudo-terminal, which gives every byte its line time at 19200 baud, next to
// the bound that line time sets for the bytes that crossed the line.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>

#include "base/clock.h"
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

// Counts the bytes each way on the update line; the dialogue before it is not counted.
class CountingComm final : public kv::CommControl {
 public:
  explicit CountingComm(kv::CommControl& inner) : inner_(inner) {}
  void SetSettings(std::string_view settings) override {
    update_line_ = settings == "19200,n,8,1";
    inner_.SetSettings(settings);
  }
  void SetCommPort(int port) override { inner_.SetCommPort(port); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Open() override { inner_.Open(); }
  void Close() override { inner_.Close(); }
  void Write(std::string_view bytes) override {
    inner_.Write(bytes);
    if (update_line_) {
      bytes_ += bytes.size();
    }
  }
  kv::Bytes ReadAll() override {
    kv::Bytes got = inner_.ReadAll();
    if (update_line_) {
      bytes_ += got.size();
    }
    return got;
  }
  void SetDtr(bool on) override { inner_.SetDtr(on); }
  std::optional<double> NextArrival() const override { return inner_.NextArrival(); }
  std::size_t bytes() const { return bytes_; }

 private:
  kv::CommControl& inner_;
  bool update_line_ = false;
  std::size_t bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kv::test::TempDir dir;
  dir.Write("fw.pr3",
            kv::test::WriteProgramFile(kv::test::WithKv3Checksum(kv::test::PatternPages(256, 3))));
  kv::test::SimProgram sim({"KV3", "line=9600E"});
  const std::string path = sim.TerminalPath();
  if (path.rfind("/dev/", 0) != 0) {
    std::fprintf(stderr, "kelvane-sim did not start: %s\n", path.c_str());
    return 1;
  }
  kv::PortMap ports(dir.File("KVPORTS.CFG"));
  ports.Override(1, path);
  const kv::RoutedComm::Opener opener = [](const std::string& device) {
    return std::make_unique<kv::QtCommControl>(device);
  };
  kv::RoutedComm due(ports, opener);
  kv::RoutedComm routed(ports, opener);
  CountingComm duep(routed);
  kv::SteadyClock clock;
  kv::test::WaitingUi ui;
  kv::Settings settings;
  settings.Parity = "E";
  kv::Verbindungstest verbindungstest(due, settings, clock, ui);
  kv::test::ChooserStub chooser(settings, dir.File("fw.pr3"));
  kv::UpdateproKv3 window(duep, settings, clock, ui, verbindungstest, chooser);
  window.ChPro.checked = true;
  window.ChProClick();

  double update_start = 0.0;
  window.on_progress = [&] {
    if (update_start == 0.0 && window.Go.text.size() >= 2) {
      update_start = clock.Now();  // the update line is open from the first switch-over mark
    }
  };
  const double start = clock.Now();
  window.ProStartClick();
  const double end = clock.Now();
  const double bound = static_cast<double>(duep.bytes()) * 10.0 / 19200.0;
  const double on_line = end - update_start;
  std::printf("KV III program update through a pty, 256 pages at 19200 baud: %s\n",
              window.LastEnd() == kv::ProgramUpdateEnd::kSucceeded ? "ok" : ui.Last().c_str());
  std::printf("  whole run (connection test included): %.2f s\n", end - start);
  std::printf("  on the update line: %.2f s for %zu bytes; line-time bound %.2f s; ratio %.3f\n",
              on_line, duep.bytes(), bound, on_line / bound);
  return window.LastEnd() == kv::ProgramUpdateEnd::kSucceeded ? 0 : 1;
}
