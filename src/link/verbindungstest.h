#pragma once

#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/connection_test.h"

namespace kv {

// The window that probes the device when it is shown and closes itself; the caller then reads
// Connected and DeviceIdent in Settings.
class Verbindungstest final : public Window {
 public:
  // Due is the window's own port control.
  Verbindungstest(CommControl& Due, Settings& settings, Clock& clock, Ui& ui);

  std::string_view Name() const override { return "Verbindungstest"; }
  void Load() override;
  // Runs DetectLine, then closes the window.
  void Activate() override;

  std::string Caption = "Verbindung mit Kelvane prüfen";
  Label Label3{"Testparameter"};
  Label Label1{"Baudrate:"};
  Label Baudanz;
  Label Label2{"Parität:"};
  Label Paritaetanz;  // `Paritätanz`
  Label COM;

 private:
  void ShowPort();

  Settings& settings_;
  ConnectionTest test_;
};

}  // namespace kv
