#include "update/program_update.h"

#include "base/timeouts.h"
#include "base/transfer_progress.h"
#include "update/update_texts.h"

namespace kv {

ProgramUpdateWindow::ProgramUpdateWindow(const ProgramUpdatePlan& plan, std::string_view caption,
                                         CommControl& Duep, Settings& settings, Clock& clock,
                                         Ui& ui, Window& Verbindungstest, Window& Dateiwahl)
    : Caption(caption),
      plan_(plan),
      settings_(settings),
      clock_(clock),
      ui_(ui),
      verbindungstest_(Verbindungstest),
      dateiwahl_(Dateiwahl),
      link_(Duep, settings, clock, ui) {
  Pages.visible = false;
}

void ProgramUpdateWindow::Load() {
  ChPro.checked = false;
  ChPro.enabled = true;
  ProStart.enabled = false;
  proEnd.enabled = true;
  Go.text.clear();
  Pages.visible = false;
  image_.clear();
}

void ProgramUpdateWindow::Untick() {
  ChPro.checked = false;
  ChProClick();
}

void ProgramUpdateWindow::ChProClick() {
  if (!ChPro.checked) {
    ProStart.enabled = false;
    Go.text.clear();
    return;
  }
  // The last chosen path is proposed again: the chooser field is not emptied here.
  settings_.ChooserFilter = ProgramFilter(plan_.kind);
  ui_.ShowModal(dateiwahl_);
  const std::string path = settings_.ChooserPath;
  if (path.empty()) {
    Untick();
    return;
  }
  Go.text = update_texts::kLoading;
  ui_.Pump();
  image_.clear();
  ProgramLoad load = LoadProgramImage(path, plan_.kind);
  if (load.failure != ProgramLoadFailure::kNone) {
    // The box is unticked before the message shows.
    Untick();
    ui_.Message(load.message);
    return;
  }
  image_ = std::move(load.image);
  Go.text += update_texts::kLoaded;
  ProStart.enabled = true;
}

void ProgramUpdateWindow::proEndClick() {
  Close();
}

void ProgramUpdateWindow::ProStartClick() {
  if (image_.empty()) {
    return;
  }
  const Operation running(*this);
  proEnd.enabled = false;
  ProStart.enabled = false;
  ChPro.enabled = false;
  Go.text = ">";
  Pages.visible = false;
  if (on_progress) {
    on_progress();
  }
  last_end_ = RunProgramUpdate(plan_);
  if (Pages.visible) {
    // The pages sent stay; the time stops with the run, and a run that ended has nothing to go.
    ShowTransferProgress(Pages, Pages.value, Pages.maximum, std::string(update_texts::kPagesUnit),
                         pages_elapsed_, false);
  }
  // Release: every end gives the three controls back; the image stays for another run.
  proEnd.enabled = true;
  ProStart.enabled = true;
  ChPro.enabled = true;
  if (on_progress) {
    on_progress();
  }
}

void ProgramUpdateWindow::Mark() {
  Go.text += ">";
  if (on_progress) {
    on_progress();
  }
}

ProgramUpdateEnd ProgramUpdateWindow::Abort(const std::string& message, ProgramUpdateEnd end) {
  // A device that answered wrongly stays on the open line until the user has read the box.
  ui_.Message(message);
  link_.CloseQuietly();
  return end;
}

ProgramUpdateEnd ProgramUpdateWindow::Abort(const Refusal& refusal) {
  return Abort(RefusalMessage(refusal), refusal.end);
}

ProgramUpdateEnd ProgramUpdateWindow::NotReached(const ProgramUpdatePlan& plan,
                                                 const UpdateLineReached& line) {
  using namespace update_texts;
  switch (line.end) {
    case SessionEnd::kReached:
      break;
    case SessionEnd::kNotConnected:
      ui_.Message(std::string(kNoConnection) + std::string(kProgrammingMode));
      return ProgramUpdateEnd::kNotConnected;
    case SessionEnd::kModelRefused: {
      Refusal refusal = plan.other_model;
      for (const ModelRefusal& m : plan.model_refusals) {
        if (m.model == line.model) {
          refusal = m.refusal;
          break;
        }
      }
      ui_.Message(RefusalMessage(refusal));
      return refusal.end;
    }
    case SessionEnd::kNoAcknowledge:
      ui_.Message(ProgrammingRefused(11));
      ui_.Message(std::string(kProgrammingMode));
      link_.CloseQuietly();
      return ProgramUpdateEnd::kNoAcknowledge;
    case SessionEnd::kPortFailure:
      // Until the switch-over, a port failure is a missing connection; after it, a failed
      // transfer. The session has given the port up before the box shows.
      ui_.Message(std::string(line.switch_requested ? kTransferFailed : kNoConnection));
      return ProgramUpdateEnd::kPortFailure;
  }
  return ProgramUpdateEnd::kPortFailure;
}

ProgramUpdateEnd ProgramUpdateWindow::RunProgramUpdate(const ProgramUpdatePlan& plan) {
  UpdateSession session{link_, settings_, ui_, verbindungstest_, [this](SessionMark mark) {
                          // The window's first ">" is set before the run; the probe adds none.
                          if (mark != SessionMark::kProbeLineOpen) {
                            Mark();
                          }
                        }};
  const UpdateLineReached line = ReachUpdateLine(session, plan.session);
  if (!line.reached()) {
    return NotReached(plan, line);
  }
  // A port that fails from here on: after a switch-over a failed transfer; when the probe found
  // the device on the update line, the connection is what was lost.
  port_failure_text_ = std::string(line.by == ReachedBy::kSwitchOver ? update_texts::kTransferFailed
                                                                     : update_texts::kNoConnection);
  for (const PlanBlock& block : plan.blocks) {
    if (!SendPlanBlock(block)) {
      return stopped_;
    }
  }
  if (!SendPages(plan.pages, RecordCount(plan.kind))) {
    return stopped_;
  }
  return Finish();
}

bool ProgramUpdateWindow::SendPlanBlock(const PlanBlock& block) {
  if (block.mark == MarkBefore::kMark) {
    Mark();
  }
  const Bytes reply = link_.SendBlock(block.letter, 0, {}, block.reply_wait);
  if (link_.PortFailed()) {
    stopped_ = Abort(port_failure_text_, ProgramUpdateEnd::kPortFailure);
    return false;
  }
  if (Accepts(block.accepted, reply)) {
    return true;
  }
  stopped_ = Abort(block.refusal);
  return false;
}

bool ProgramUpdateWindow::SendPages(const PagePlan& plan, std::size_t pages) {
  const std::string unit(update_texts::kPagesUnit);
  pages_start_ = clock_.Now();
  Pages.visible = true;
  for (std::size_t p = 0; p < pages; ++p) {
    const bool marked = plan.MarkedBefore(p);
    if (marked) {
      Go.text += ">";
    }
    pages_elapsed_ = clock_.Now() - pages_start_;
    ShowTransferProgress(Pages, static_cast<int>(p), static_cast<int>(pages), unit, pages_elapsed_);
    if (on_progress && (marked || p == 0)) {
      on_progress();
    }
    if (plan.serve == ServeWindow::kBeforeEachPage) {
      ui_.Pump();
    }
    const std::uint16_t address = static_cast<std::uint16_t>(p * kPageSize);
    const Bytes reply = link_.SendBlock('P', address, PageOf(image_, p), plan.reply_wait);
    if (link_.PortFailed()) {
      stopped_ = Abort(port_failure_text_, ProgramUpdateEnd::kPortFailure);
      return false;
    }
    if (reply != "A") {
      stopped_ = Abort(plan.refusal);
      return false;
    }
  }
  pages_elapsed_ = clock_.Now() - pages_start_;
  ShowTransferProgress(Pages, static_cast<int>(pages), static_cast<int>(pages), unit,
                       pages_elapsed_);
  return true;
}

ProgramUpdateEnd ProgramUpdateWindow::Finish() {
  if (!SendPlanBlock({'V', timeouts::kBlockReply, Replies::kAcknowledged, {16}})) {
    return stopped_;
  }
  // The device has its program; what it says to these no longer matters.
  link_.SendBlock('L', 0, {}, timeouts::kLoadReply);
  link_.SendBlock('X', 0, {}, timeouts::kBlockReply);
  link_.CloseQuietly();
  ui_.Message(std::string(update_texts::kSucceeded));
  Go.text.clear();
  return ProgramUpdateEnd::kSucceeded;
}

updatepro::updatepro(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                     Window& Verbindungstest, Window& Dateiwahl)
    : ProgramUpdateWindow(Kv2UpdatePlan(), "Update Programm KV II", Duep, settings, clock, ui,
                          Verbindungstest, Dateiwahl) {}

UpdateproKv3::UpdateproKv3(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                           Window& Verbindungstest, Window& Dateiwahl)
    : ProgramUpdateWindow(Kv3UpdatePlan(), "Update Programm KV III", Duep, settings, clock, ui,
                          Verbindungstest, Dateiwahl) {}

}  // namespace kv
