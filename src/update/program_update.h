#pragma once
// The two program update windows: updatepro (KV II, *.pro) and UpdateproKv3 (KV III, *.pr3).
// Both load a program file through the file chooser and send its pages over the update link;
// they differ in the steps before the pages, the number of pages and their reply wait.

#include <functional>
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

namespace kv {

// How a program update ended; the messages have been shown.
enum class ProgramUpdateEnd {
  kSucceeded,
  kNotConnected,   // the connection test found no device
  kKv1Device,      // a KV 1, by its identity or by its answer to block "a"
  kWrongDevice,    // another model than the window's
  kNoAcknowledge,  // the switch-over was not acknowledged
  kRefused,        // a block was not answered as it must be
  kPortFailure,    // a port operation of the procedure failed
};

// The texts the procedures show (line breaks CR LF).
std::string ConnectionTextC();
std::string ProgrammingModeTextH();
std::string Kv1TextK();
std::string DeviceChangeTextD();

// What both windows share: the controls, the loader and the releasing of the controls.
class ProgramUpdateWindow : public Window {
 public:
  ProgramUpdateWindow(ProgramKind kind, CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                      Window& Verbindungstest, Window& Dateiwahl);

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

 protected:
  virtual ProgramUpdateEnd RunProgramUpdate() = 0;

  // The pages of the image as blocks "P"; false (after its message) at the first page not
  // accepted. `marked` says before which pages Go gets a mark.
  bool SendPages(double reply_wait, bool (*marked)(std::size_t page), bool pump_each,
                 const std::string& refused_text);
  // The blocks after the pages: "V" (its reply must be "A"), then "L" and "X", then the close
  // and the success message.
  ProgramUpdateEnd Finish();
  // Shows a message, then closes the port, and gives the end.
  ProgramUpdateEnd Abort(const std::string& message, ProgramUpdateEnd end);
  // Closes the port, then shows the message: the end after a failing port operation.
  ProgramUpdateEnd PortAbort(const std::string& message);
  void Mark();
  // The switch-over request with its two marks; when it is not acknowledged, messages (11) and
  // H, the port closed, and false. Port failures are thrown.
  bool SwitchOver();
  void CloseQuietly();
  void Untick();

  const ProgramKind kind_;
  Settings& settings_;
  Clock& clock_;
  Ui& ui_;
  Window& verbindungstest_;
  Window& dateiwahl_;
  UpdateLink link_;

 private:
  Bytes image_;
  ProgramUpdateEnd last_end_ = ProgramUpdateEnd::kSucceeded;
  double pages_start_ = 0.0;
  double pages_elapsed_ = 0.0;
};

// KV II: probes the update line first, checks the identity, erases, sends 128 pages.
class updatepro final : public ProgramUpdateWindow {
 public:
  updatepro(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
            Window& Dateiwahl);
  std::string_view Name() const override { return "updatepro"; }

 protected:
  ProgramUpdateEnd RunProgramUpdate() override;
};

// KV III: always runs the connection test first, then block "c" and 256 pages.
class UpdateproKv3 final : public ProgramUpdateWindow {
 public:
  UpdateproKv3(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui, Window& Verbindungstest,
               Window& Dateiwahl);
  std::string_view Name() const override { return "UpdateproKv3"; }

 protected:
  ProgramUpdateEnd RunProgramUpdate() override;
};

}  // namespace kv
