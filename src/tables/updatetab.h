#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/event_pump.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/update_link.h"
#include "tables/table_update.h"
#include "tables/table_upload.h"

namespace kv {

// The table update window: three boxes load the three table files through the file chooser,
// "Update Start" uploads them. Each box stays ticked only while its file is good; the upload
// can start exactly when all three are.
class updatetab final : public Window {
 public:
  // Duep is the window's own port control; Verbindungstest and Dateiwahl are the windows it
  // shows.
  updatetab(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
            Window& Dateiwahl);

  std::string_view Name() const override { return "updatetab"; }
  // Every opening starts with unticked boxes, an empty Go and TabStart disabled.
  void Load() override;

  // A click on a box, after the click has toggled it.
  void ChMesClick() { LoadTableFile(TableKind::kMes); }
  void ChParClick() { LoadTableFile(TableKind::kPar); }
  void ChZuoClick() { LoadTableFile(TableKind::kZuo); }
  void LoadTableFile(TableKind box);
  // "Update Start": the upload, to its end.
  void TabStartClick() { UploadTables(); }
  UploadResult UploadTables();
  void TabEndClick() { Close(); }

  std::string Caption = "Update Tabellen";
  CheckBox ChMes{"Messstellentabelle"};
  CheckBox ChPar{"Parametertabelle"};
  CheckBox ChZuo{"Zuordnungstabelle"};
  Button TabStart{"Update Start", false};
  Button TabEnd{"Verlassen"};
  TextBox Go;
  // Beside Go: the blocks sent, the time since "Update Start" and the time still to go.
  ProgressBar Fortschritt{0, kTableBlocks, "", true};

  // Told whenever Go or Fortschritt may have changed during an upload (kvtool prints them).
  std::function<void()> on_progress;

  // The text image of the last file read for each box; used only while its box is ticked.
  Bytes MesTable;
  Bytes ParTable;
  Bytes ZuoTable;

 private:
  // Lets the elapsed time in Fortschritt move on during long waits of an upload.
  class ProgressPump final : public EventPump {
   public:
    explicit ProgressPump(updatetab& window) : window_(window) {}
    void Yield(double max_sleep_seconds) override;

   private:
    updatetab& window_;
  };

  // The Ui as the upload sees it. Nothing moves while a box stands open, so the time it stands
  // is no part of the transfer and no time to go is shown under it.
  class UploadUi final : public Ui {
   public:
    explicit UploadUi(updatetab& window) : window_(window) {}
    void Message(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void ShowModal(Window& window) override { window_.ui_.ShowModal(window); }
    void Yield(double max_sleep_seconds) override { window_.ui_.Yield(max_sleep_seconds); }

   private:
    updatetab& window_;
  };

  CheckBox& BoxOf(TableKind box);
  Bytes& TableOf(TableKind box);
  // Enables the five controls again and closes the port if it is open.
  void EndTransfer();
  void ShowProgress();
  // Freezes the elapsed time and drops the time still to go.
  void StopProgress();
  // The upload's own time: the clock less the time boxes stood open, frozen once it ended.
  double TransferNow() const;
  template <typename Show>
  auto InBox(Show show);

  Settings& settings_;
  Clock& clock_;
  Ui& ui_;
  Window& Verbindungstest_;
  Window& Dateiwahl_;
  ProgressPump pump_{*this};
  UploadUi upload_ui_{*this};
  UpdateLink link_;
  bool uploading_ = false;
  double upload_start_ = 0.0;
  double upload_end_ = -1.0;    // when the transfer ended; < 0 while it runs
  double boxes_time_ = 0.0;     // how long boxes stood open during the upload
  double box_start_ = -1.0;     // when the open box went up; < 0 while none is open
  double blocks_start_ = -1.0;  // when the first block was announced; < 0 before
  int blocks_accepted_ = 0;
};

// The text beside the progress bar: "12 von 64 Blöcken, 0:05 vergangen, noch etwa 0:09"; the
// last part only while the upload runs.
std::string UploadProgressText(int accepted, int total, double elapsed,
                               std::optional<double> remaining);

}  // namespace kv
