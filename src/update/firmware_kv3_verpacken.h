#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "update/firmware_packer.h"

namespace kv {

// The packer window: source and target paths without their extensions, and Start. The paths
// come from Settings when the window is shown and go back when it is closed, so KV.CFG keeps
// them.
class FirmwareKV3Verpacken final : public Window {
 public:
  using SeedSource = std::function<std::uint32_t()>;
  FirmwareKV3Verpacken(Settings& settings, Ui& ui, SeedSource seed = FreshSeed);

  std::string_view Name() const override { return "FirmwareKV3Verpacken"; }
  void Load() override;
  // The window has no button of its own to close it: the close box stores the fields.
  void CloseBox() override;
  void CoStartClick();

  // How the last run ended (none before the first).
  const std::optional<PackOutcome>& LastOutcome() const { return last_; }

  std::string Caption = "Firmware KV3 verpacken";
  Label LaQuelle{"Quellendatei (.LDR)"};
  TextBox TextQuelle;
  Label LaZiel{"Zieldatei (.PR3)"};
  TextBox TextZiel;
  Button CoStart{"Start"};

 private:
  Settings& settings_;
  Ui& ui_;
  SeedSource seed_;
  std::optional<PackOutcome> last_;
};

}  // namespace kv
