/*
 * Moves a device onto the update line in stages, each of which can end the attempt with its own
 * result: optional probe, connection test, model check, switch-over request. The inner function
 * returns these results and lets port errors escape; the outer one catches them, so both share a
 * flag that tells how far the attempt got.
 */
#include "link/update_session.h"

#include "base/errors.h"

namespace kv {
namespace {

void Mark(UpdateSession& session, SessionMark mark) {
  if (session.mark) {
    session.mark(mark);
  }
}

UpdateLineReached Ended(SessionEnd end, DeviceModel model = DeviceModel::kNone) {
  UpdateLineReached reached;
  reached.end = end;
  reached.by = ReachedBy::kSwitchOver;
  reached.model = model;
  return reached;
}

UpdateLineReached Reach(UpdateSession& session, const UpdateSessionPlan& plan,
                        bool& switch_requested) {
  UpdateLink& link = session.link;
  // A plan without kFirst short-circuits here, so the link's port is not touched before the
  // connection test.
  if (plan.probe == UpdateLineProbe::kFirst &&
      link.ProbeUpdateMode([&] { Mark(session, SessionMark::kProbeLineOpen); })) {
    if (plan.port == PortOnceReached::kEnsureOpen) {
      link.ClosePort();
      link.EnsureOpen();
    }
    return UpdateLineReached{};
  }
  // A probe that answered no has closed its port; the connection test uses its own.
  session.ui.ShowModal(session.Verbindungstest);
  if (!session.settings.Connected) {
    return Ended(SessionEnd::kNotConnected);
  }
  const DeviceModel model = ModelOf(session.settings.DeviceIdent);
  if (!plan.Accepts(model)) {
    return Ended(SessionEnd::kModelRefused, model);
  }
  // Set before the request, not after: a PortError thrown inside it must still reach the caller
  // with switch_requested true.
  switch_requested = true;
  const bool acknowledged = link.RequestUpdateMode([&](SwitchStage stage) {
    Mark(session, stage == SwitchStage::kUpdateLineOpen ? SessionMark::kUpdateLineOpen
                                                        : SessionMark::kAnswerTaken);
  });
  if (!acknowledged) {
    return Ended(SessionEnd::kNoAcknowledge, model);
  }
  if (plan.port == PortOnceReached::kEnsureOpen) {
    link.EnsureOpen();
  }
  return Ended(SessionEnd::kReached, model);
}

}  // namespace

UpdateLineReached ReachUpdateLine(UpdateSession& session, const UpdateSessionPlan& plan) {
  bool switch_requested = false;
  try {
    return Reach(session, plan, switch_requested);
  } catch (const PortError&) {
    session.link.CloseQuietly();
    // The model stays kNone here, even when the identity had already been read.
    UpdateLineReached failed = Ended(SessionEnd::kPortFailure);
    failed.switch_requested = switch_requested;
    return failed;
  }
}

}  // namespace kv
