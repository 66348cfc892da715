#pragma once
// Reaching the update line, the part that the table upload and both program updates share:
// the probe on the update line (where the procedure has one), otherwise the connection test,
// the identity, the switch-over request and the reopening on "19200,n,8,1". The session shows
// no messages: it returns the line reached or what ended it, and the procedure says why.

#include <functional>
#include <optional>

#include "base/settings.h"
#include "base/ui.h"
#include "link/device_model.h"
#include "link/update_link.h"

namespace kv {

// Whether the procedure first asks whether the device already listens on the update line.
enum class UpdateLineProbe {
  kFirst,  // block "V" on the update line; a yes skips the connection test and the switch-over
  kNone,   // the connection test always runs
};

// What becomes of the port once the line is reached.
enum class PortOnceReached {
  kAsLeft,      // as the probe or the request left it (the table upload)
  kEnsureOpen,  // EnsureOpen; after a yes to the probe it is closed and opened again at once
};

struct UpdateSessionPlan {
  UpdateLineProbe probe = UpdateLineProbe::kNone;
  PortOnceReached port = PortOnceReached::kAsLeft;
  // The one model the procedure goes on with after the connection test; none: any Kelvane
  // with an identity.
  std::optional<DeviceModel> model;

  bool Accepts(DeviceModel found) const { return model ? found == *model : IsKelvane(found); }
};

// The moments at which a procedure shows its progress marks.
enum class SessionMark {
  kProbeLineOpen,   // the probe's port is open, "V" not yet sent
  kUpdateLineOpen,  // the switch-over request is out, the port open on the update line
  kAnswerTaken,     // the acknowledgement (or what came instead) has been collected
};

enum class SessionEnd {
  kReached,
  kNotConnected,   // the connection test found no device
  kModelRefused,   // the identity names a model the plan does not accept
  kNoAcknowledge,  // the switch-over was not acknowledged; the port is still open
  kPortFailure,    // a port operation failed; the port has been given up
};

enum class ReachedBy {
  kProbe,       // the device already listened on the update line
  kSwitchOver,  // the connection test and the acknowledged request
};

struct UpdateLineReached {
  SessionEnd end = SessionEnd::kReached;
  ReachedBy by = ReachedBy::kProbe;
  // The model of the identity; kNone when the probe answered and no identity was asked.
  DeviceModel model = DeviceModel::kNone;
  // With kPortFailure: whether the switch-over request had begun.
  bool switch_requested = false;

  bool reached() const { return end == SessionEnd::kReached; }
};

// What the session works with: the procedure's update link, the run-wide record, the Ui, the
// connection test window (it has its own port), and where the progress marks go (may be empty).
struct UpdateSession {
  UpdateLink& link;
  Settings& settings;
  Ui& ui;
  Window& Verbindungstest;
  std::function<void(SessionMark)> mark;
};

// Brings the device onto the update line as the plan says. Port failures are caught here: the
// port is closed quietly and kPortFailure returned. After kNoAcknowledge the port stays open so
// the device keeps its line until the person has read the procedure's messages.
UpdateLineReached ReachUpdateLine(UpdateSession& session, const UpdateSessionPlan& plan);

}  // namespace kv
