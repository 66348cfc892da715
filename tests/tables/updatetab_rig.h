#pragma once
// The table update window on a simulated Kelvane in virtual time: its own port to the device,
// the connection test window on another port to the same device, and a file chooser that
// answers from a list.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "link/comm_control.h"
#include "link/verbindungstest.h"
#include "sim/sim_port.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "tables/updatetab.h"

namespace kv::test {

// A port control that lets the test see every write before it goes to the real one.
class TappedComm final : public CommControl {
 public:
  explicit TappedComm(std::unique_ptr<CommControl> inner) : inner_(std::move(inner)) {}
  void SetSettings(std::string_view settings) override { inner_->SetSettings(settings); }
  void SetCommPort(int port) override { inner_->SetCommPort(port); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  void Open() override { inner_->Open(); }
  void Close() override {
    if (on_close && inner_->IsOpen()) {
      on_close();
    }
    inner_->Close();
  }
  void Write(std::string_view bytes) override {
    if (on_write) {
      on_write(bytes);
    }
    inner_->Write(bytes);
  }
  Bytes ReadAll() override { return inner_->ReadAll(); }
  void SetDtr(bool on) override { inner_->SetDtr(on); }
  std::optional<double> NextArrival() const override { return inner_->NextArrival(); }

  std::function<void(std::string_view)> on_write;
  std::function<void()> on_close;  // before an open port closes

 private:
  std::unique_ptr<CommControl> inner_;
};

inline std::string TableData(const std::string& name) {
  return std::string(KV_TEST_DATA_DIR) + "/tables/" + name;
}

struct UpdatetabRig {
  explicit UpdatetabRig(const std::string& device_name)
      : name(device_name),
        duep(OpenSimPort(name, clock, devices)),
        due(OpenSimPort(name, clock, devices)),
        verbindungstest(*due, settings, clock, ui),
        chooser(settings),
        window(duep, settings, clock, ui, verbindungstest, chooser) {
    settings.ComPort = "1";
    // The simulated device's own dialogue line, so that the first probe finds it.
    settings.BaudRate = "9600";
    settings.Parity = "E";
    ui.ShowModal(window);
  }

  SimDevice& device() { return devices.DeviceFor(name); }

  // Ticks the three boxes with the given files, as the user would.
  void Load(const std::string& mes, const std::string& par, const std::string& zuo) {
    chooser.answers = {mes, par, zuo};
    window.ChMes.checked = true;
    window.ChMesClick();
    window.ChPar.checked = true;
    window.ChParClick();
    window.ChZuo.checked = true;
    window.ChZuoClick();
  }
  void LoadGood() { Load(TableData("good.mes"), TableData("good.par"), TableData("good.zuo")); }

  // The five controls that the upload holds while it runs.
  bool Released() const {
    return window.TabEnd.enabled && window.TabStart.enabled && window.ChMes.enabled &&
           window.ChPar.enabled && window.ChZuo.enabled;
  }

  std::string name;
  FakeClock clock;
  RecordingUi ui{clock};
  Settings settings;
  SimRegistry devices;
  TappedComm duep;
  std::unique_ptr<CommControl> due;
  Verbindungstest verbindungstest;
  ChooserStub chooser;
  updatetab window;
};

}  // namespace kv::test
