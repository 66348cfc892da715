// What a table upload costs in wall time through the real serial port against kelvane-sim on a
// pseudo-terminal, which gives every byte its line time at 19200 baud, next to the bound that
// line time sets for the bytes that crossed the update line.
#include <QCoreApplication>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "base/clock.h"
#include "link/line_settings.h"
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

// Counts the bytes each way from the last opening on the update line on, so the probe before
// the switch-over and the dialogue are not counted, and notes when that opening was.
class CountingComm final : public kv::CommControl {
 public:
  CountingComm(kv::CommControl& inner, kv::Clock& clock) : inner_(inner), clock_(clock) {}
  void SetSettings(std::string_view settings) override {
    update_line_ = settings == kv::kUpdateLineSettings;
    inner_.SetSettings(settings);
  }
  void SetCommPort(int port) override { inner_.SetCommPort(port); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Open() override {
    inner_.Open();
    if (update_line_) {
      bytes_ = 0;
      opened_at_ = clock_.Now();
    }
  }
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
  double opened_at() const { return opened_at_; }

 private:
  kv::CommControl& inner_;
  kv::Clock& clock_;
  bool update_line_ = false;
  std::size_t bytes_ = 0;
  double opened_at_ = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kv::test::TempDir dir;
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
  kv::SteadyClock clock;
  kv::RoutedComm due(ports, opener);
  kv::RoutedComm routed(ports, opener);
  CountingComm duep(routed, clock);
  kv::test::WaitingUi ui;
  kv::Settings settings;
  settings.Parity = "E";
  kv::Verbindungstest verbindungstest(due, settings, clock, ui);
  const std::string data = std::string(KV_TEST_DATA_DIR) + "/tables/";
  kv::test::ChooserStub chooser(settings);
  chooser.answers = {data + "good.mes", data + "good.par", data + "good.zuo"};
  kv::updatetab window(duep, settings, clock, ui, verbindungstest, chooser);
  window.Load();
  window.ChMes.checked = true;
  window.ChMesClick();
  window.ChPar.checked = true;
  window.ChParClick();
  window.ChZuo.checked = true;
  window.ChZuoClick();

  const double start = clock.Now();
  const kv::UploadResult result = window.UploadTables();
  const double end = clock.Now();
  const bool ok = result.outcome == kv::UploadOutcome::kDone;
  const double bound = static_cast<double>(duep.bytes()) * 10.0 / 19200.0;
  const double on_line = end - duep.opened_at();
  std::printf("Table upload through a pty, 64 blocks at 19200 baud: %s\n",
              ok ? "ok" : ui.Last().c_str());
  std::printf("  whole run (connection test and switch-over included): %.2f s\n", end - start);
  std::printf(
      "  on the update line: %.2f s for %zu bytes (the device's table erase included); "
      "line-time bound %.2f s; ratio %.3f\n",
      on_line, duep.bytes(), bound, on_line / bound);
  return ok ? 0 : 1;
}
