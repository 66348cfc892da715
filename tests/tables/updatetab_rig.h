#pragma once
// The table update window on a simulated Kelvane in virtual time: its own port to the device,
// the connection test window on another port to the same device, and the rig's file chooser
// that answers from a list.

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
#include "support/window_rig.h"
#include "tables/updatetab.h"

namespace kv::test {

// A port control that lets the test see every write before it goes to the real one.
class TappedComm final : public CommControl {
 public:
  explicit TappedComm(CommControl& inner) : inner_(&inner) {}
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
  CommControl* inner_;
};

inline std::string TableData(const std::string& name) {
  return std::string(KV_TEST_DATA_DIR) + "/tables/" + name;
}

using UpdatetabWindowRig = WindowRig<updatetab>;

// The window on its own tapped port to the named device and the connection test window on
// another port to the same device, on COM1 and the device's own dialogue line, so that the first
// probe finds it.
inline UpdatetabWindowRig::Maker UpdatetabOn(const std::string& device_name) {
  return [device_name](UpdatetabWindowRig& r) {
    r.settings.ComPort = "1";
    r.settings.BaudRate = "9600";
    r.settings.Parity = "E";
    auto& duep = r.Make<TappedComm>(r.Port(device_name));
    auto& verbindungstest = r.Make<Verbindungstest>(r.Port(device_name), r.settings, r.clock, r.ui);
    return std::make_unique<updatetab>(duep, r.settings, r.clock, r.ui, verbindungstest, r.chooser);
  };
}

// The window shown, with what its tests do to it as the user would.
struct UpdatetabRig : UpdatetabWindowRig {
  explicit UpdatetabRig(const std::string& device_name)
      : UpdatetabWindowRig(UpdatetabOn(device_name)),
        duep(Kept<TappedComm>()),
        verbindungstest(Kept<Verbindungstest>()) {
    ui.ShowModal(window);
  }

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

  TappedComm& duep;
  Verbindungstest& verbindungstest;
};

}  // namespace kv::test
