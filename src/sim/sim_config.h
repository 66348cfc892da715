#pragma once
// How a simulated Kelvane is set up: model, the dialogue line it listens on, its identity, its
// timing and a fault script. The same setup is written as a compact name for the port map and
// the kelvane-sim command line:
//
//   sim:MODEL[?OPTION[&OPTION]...]        (the "sim:" prefix is optional for kelvane-sim)
//
//   MODEL   KV1, KV2 or KV3 (upper or lower case)
//   OPTION  line=BAUDPARITY     dialogue line, BAUD 2400/4800/9600/19200, PARITY E or O;
//                               default 9600E (so "line=4800E" means 4800,E,7,1)
//           ident=none          answers "K" with "N" + CR instead of the identity
//           level=TEXT          software level after "KV n" and the blank; default a
//                               16-character text per model. Taken as given, so a longer or
//                               shorter TEXT gives a longer or shorter identity.
//           silent=STEPS        stays silent at those steps
//           refuse=STEPS        sends "R" instead of the reply
//           garbage=STEPS[:TEXT] sends TEXT (default "X?#") instead of the reply
//           extra=STEPS[:TEXT]  sends TEXT (default "K") right after the reply, in one piece
//           wait=STEPS:K        sends "N" K times, half a second apart, before the reply
//           drop=STEPS          drops the line: the port's next operation fails, until the port
//                               is closed and opened again
//           openfail=OPENINGS   those openings of the port fail (as if it were busy)
//
//   STEPS    "*" for every step, or step numbers separated by commas ("1,2").
//            A step is one unit the device receives on its own line, counted from 1 over the
//            device's whole life (across openings): a character, or a request with its fields
//            up to CR. The probe "S", "K", "A", "N" is steps 1 to 4; the second probe 5 to 8.
//            Units the device takes quietly (the "A" and "N" after the identity) are steps
//            too; a reply fault there sends its text unasked.
//   OPENINGS "*" or opening numbers (counted from 1) separated by commas.
//   TEXT     bytes as written; "%XX" (two hex digits) stands for any byte, e.g. "%20" a blank,
//            "%0D" a CR, "%25" the percent sign itself.
//
// Examples: "sim:KV3", "sim:KV2?line=4800E", "sim:KV3?line=19200O&silent=1,2",
// "sim:KV1?ident=none", "sim:KV3?extra=1:K&wait=6:3".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "link/line_settings.h"

namespace kv {

enum class SimModel { kKv1, kKv2, kKv3 };

// "KV 1", "KV 2", "KV 3": the device type as the identity line carries it.
std::string_view DeviceType(SimModel model);
// The 16-character software level a model reports unless told otherwise.
std::string_view DefaultSoftwareLevel(SimModel model);

enum class SimFaultKind {
  kSilent,    // no answer at the step
  kRefuse,    // "R" in place of the reply
  kGarbage,   // text in place of the reply
  kExtra,     // text right after the reply
  kNotYet,    // "N" count times before the reply
  kDrop,      // the line drops
  kOpenFail,  // the opening fails (steps are openings here)
};

struct SimFault {
  SimFaultKind kind = SimFaultKind::kSilent;
  std::vector<int> steps;  // empty: every step
  Bytes text;              // kGarbage, kExtra
  int count = 0;           // kNotYet

  bool AppliesTo(int step) const;
};

// Delays of the device, in seconds. A character takes its bits (start, data, parity, stop) at
// the line's baud rate; a reply starts a turnaround after the last character of what it answers.
struct SimTiming {
  double turnaround = 0.002;
  double not_yet_gap = 0.5;      // between the "N"s of kNotYet and before the reply
  double request_timeout = 2.0;  // a call or a half-received request is forgotten after this
};

struct SimConfig {
  SimModel model = SimModel::kKv3;
  LineSettings line{9600, 'E', 7, 1};  // the dialogue line the device listens on
  bool has_identity = true;
  std::optional<Bytes> software_level;  // nullopt: DefaultSoftwareLevel(model)
  std::vector<SimFault> faults;
  SimTiming timing;

  // Device type, a blank and the software level: 21 characters unless the level was changed.
  Bytes Identity() const;
};

// Reads a device name as described at the top of this file. The "sim:" prefix is required when
// require_prefix is true (port names) and optional otherwise (kelvane-sim). On a malformed name
// returns nullopt and, if error is given, a short English reason.
std::optional<SimConfig> ParseSimName(std::string_view name, bool require_prefix = true,
                                      std::string* error = nullptr);

// True for names the simulated device serves ("sim:" at the start).
bool IsSimName(std::string_view name);

}  // namespace kv
