#pragma once
// The two program update windows: updatepro (KV II, *.pro) and UpdateproKv3 (KV III, *.pr3).
// Both load a program file through the file chooser and send its pages over the update link;
// what they do differently is their plan (update/program_update_plan.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/update_link.h"
#include "update/program_file.h"
#include "update/program_update_plan.h"

namespace kv {

// What both windows share: the controls, the loader and the releasing of the controls.
class ProgramUpdateWindow : public Window {
 public:
  ProgramUpdateWindow(const ProgramUpdatePlan& plan, std::string_view caption, CommControl& Duep,
                      Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
                      Window& Dateiwahl);

  // Each showing starts without a program: the image of an earlier showing is gone with its
  // window.
  void Load() override;
  // The check box was clicked (by the user or by the window when it unticks it): loads the
  // program file through the chooser, or forgets the loaded state when unticked.
  void ChProClick();
  void ProStartClick();
  void proEndClick();

  std::string Caption;
  CheckBox ChPro{"Programmdatei wählen"};
  Button ProStart{"Update Start", false};
  Button proEnd{"Verlassen"};
  TextBox Go;
  ProgressBar Pages;  // beside Go: pages sent, time gone, time still to go

  // The program image of the last good load; empty before.
  const Bytes& Image() const { return image_; }
  // How the last run ended (kSucceeded before the first has no meaning).
  ProgramUpdateEnd LastEnd() const { return last_end_; }
  // Runs whenever Go or the progress bar changes, for a console that shows the progress.
  std::function<void()> on_progress;

 private:
  // The procedure behind "Update Start", as the plan says.
  ProgramUpdateEnd RunProgramUpdate(const ProgramUpdatePlan& plan);
  // The end when the update line was not reached.
  ProgramUpdateEnd NotReached(const ProgramUpdatePlan& plan, const UpdateLineReached& line);
  // One block of a plan; true when its reply lets the run go on, else false after the
  // refusal's message.
  bool SendPlanBlock(const PlanBlock& block);
  // The image's pages as blocks "P"; false (after its message) at the first page not accepted.
  bool SendPages(const PagePlan& plan, std::size_t pages);
  // The blocks after the pages: "V" (its reply must be "A"), then "L" and "X", then the close
  // and the success message.
  ProgramUpdateEnd Finish();
  // Shows a message, then closes the port, and gives the end.
  ProgramUpdateEnd Abort(const std::string& message, ProgramUpdateEnd end);
  ProgramUpdateEnd Abort(const Refusal& refusal);
  void Mark();
  void Untick();

  const ProgramUpdatePlan& plan_;
  Settings& settings_;
  Clock& clock_;
  Ui& ui_;
  Window& verbindungstest_;
  Window& dateiwahl_;
  UpdateLink link_;
  Bytes image_;
  ProgramUpdateEnd last_end_ = ProgramUpdateEnd::kSucceeded;
  std::string port_failure_text_;  // the box for a port that fails once the line is reached
  ProgramUpdateEnd stopped_ = ProgramUpdateEnd::kRefused;  // how a block or page ended the run
  double pages_start_ = 0.0;
  double pages_elapsed_ = 0.0;
};

// KV II: probes the update line first, checks the identity, erases, sends 128 pages.
class updatepro final : public ProgramUpdateWindow {
 public:
  updatepro(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
            Window& Dateiwahl);
  std::string_view Name() const override { return "updatepro"; }
};

// KV III: always runs the connection test first, then block "c" and 256 pages.
class UpdateproKv3 final : public ProgramUpdateWindow {
 public:
  UpdateproKv3(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
               Window& Dateiwahl);
  std::string_view Name() const override { return "UpdateproKv3"; }
};

}  // namespace kv
