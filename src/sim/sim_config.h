#pragma once
// How a simulated Kelvane is set up: model, the dialogue line it listens on, its identity, its
// timing and a fault script. The same setup is written as a compact name for the port map and
// the kelvane-sim command line:
//
//   sim:MODEL[?OPTION[&OPTION]...]        (the "sim:" prefix is optional for kelvane-sim)
//
//   MODEL   KV1, KV2 or KV3 (upper or lower case), or MODEM for the modem of the modem test
//           window (see sim_modem.cpp)
//   OPTION  line=BAUDPARITY     dialogue line, BAUD 2400/4800/9600/19200, PARITY E or O;
//                               default 9600E (so "line=4800E" means 4800,E,7,1); a MODEM
//                               listens on the program's default line 9600O
//           ident=none          answers "K" with "N" + CR instead of the identity
//           level=TEXT          software level after "KV n" and the blank; default a
//                               16-character text per model. Taken as given, so a longer or
//                               shorter TEXT gives a longer or shorter identity.
//           mode=update         starts in update mode (still there from an earlier run)
//           values=FILE         the measured values it serves (see sim_values.h); default
//                               six values of the points 00004711, 00004712 (office 123)
//                               and 12345678 (office 007)
//
//   Fault options, each at chosen STEPS:
//           silent=STEPS        does not take the unit and stays silent: a call is not
//                               answered, an announcement not admitted, a block not stored
//           refuse=STEPS        takes the unit but sends the refusal in place of the reply:
//                               "R" in dialogue mode, "N" in update mode; the call or the
//                               admission is over then
//           garbage=STEPS[:TEXT] the same with TEXT (default "X?#"); at the switch-over
//                               request it goes out on the update line, so
//                               "garbage=6:@UPDATEACK" acknowledges without the CR
//           extra=STEPS[:TEXT]  sends TEXT (default "K") right after the reply, in one piece
//                               with it (so "A" + "K" to an announcement or a block)
//           wait=STEPS:K        sends "N" K times, half a second apart, before the reply
//           delay=STEPS:MS      the reply comes MS milliseconds later than it would
//           drop=STEPS          drops the line: the port's next operation fails, until the port
//                               is closed and opened again
//           badcheck=STEPS      a block whose header check byte arrives wrong: refused with
//                               "N", nothing stored (no effect at other units)
//           corrupt=STEPS       a block whose first data byte arrives altered: it is taken and
//                               answered as usual, so the checksum test at the end fails (no
//                               effect at other units)
//           openfail=OPENINGS   those openings of the port fail (as if it were busy)
//
//   STEPS    "*" for every step, or step numbers separated by commas ("1,2").
//            A step is one unit the device receives on its line, counted from 1 over the
//            device's whole life (across openings and modes). In dialogue mode a unit is a
//            character or a request with its fields: the probe "S", "K", "A", "N" is steps 1 to
//            4, the second probe 5 to 8; units the device takes quietly (the "A" and "N" after
//            the identity) are steps too, and a reply fault there sends its text unasked. The
//            switch-over "S@UPDATEREQ" + CR is two steps, the call and the request. In update
//            mode a unit is an announcement "S" or a whole block: a block sent after a
//            switch-over at steps 5 and 6 is announced at step 7 and arrives as step 8. The
//            PC's "N" that withdraws an announcement and bytes outside a block are no steps.
//   OPENINGS "*" or opening numbers (counted from 1) separated by commas.
//   TEXT     bytes as written; "%XX" (two hex digits) stands for any byte, e.g. "%20" a blank,
//            "%0D" a CR, "%25" the percent sign itself.
//   Bounds   step and opening numbers up to 1000000000, K up to 1000000, MS up to 86400000
//            (a day), TEXT up to 4096 bytes.
//
// Examples: "sim:KV3", "sim:KV2?line=4800E", "sim:KV3?line=19200O&silent=1,2",
// "sim:KV1?ident=none", "sim:KV3?extra=1:K&wait=6:3", "sim:KV2?mode=update&refuse=4".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "link/line_settings.h"
#include "sim/sim_values.h"

namespace kv {

enum class SimModel { kKv1, kKv2, kKv3, kModem };

// "KV 1", "KV 2", "KV 3": the device type as the identity line carries it ("Modem" for the
// modem, which has no identity).
std::string_view DeviceType(SimModel model);
// The 16-character software level a model reports unless told otherwise.
std::string_view DefaultSoftwareLevel(SimModel model);

enum class SimFaultKind {
  kSilent,    // no answer at the step
  kRefuse,    // the mode's refusal in place of the reply
  kGarbage,   // text in place of the reply
  kExtra,     // text right after the reply
  kNotYet,    // "N" count times before the reply
  kDelay,     // the reply later by count milliseconds
  kDrop,      // the line drops
  kBadCheck,  // a block's header check arrives wrong
  kCorrupt,   // a block's first data byte arrives altered
  kOpenFail,  // the opening fails (steps are openings here)
};

struct SimFault {
  SimFaultKind kind = SimFaultKind::kSilent;
  std::vector<int> steps;  // empty: every step
  Bytes text;              // kGarbage, kExtra
  int count = 0;           // kNotYet, kDelay

  bool AppliesTo(int step) const;
};

// The first fault of that kind at that step, or nullptr.
const SimFault* FindFault(const std::vector<SimFault>& faults, SimFaultKind kind, int step);

// Delays of the device, in seconds. A character takes its bits (start, data, parity, stop) at
// the line's baud rate; a reply starts a turnaround after the last character of what it answers.
struct SimTiming {
  double turnaround = 0.002;
  double not_yet_gap = 0.5;      // between the "N"s of kNotYet and before the reply
  double request_timeout = 2.0;  // a call or a half-received unit is forgotten after this
  double erase = 1.0;            // the flash erase behind blocks "0", "1" and "2"
  // Before the switch-over acknowledgement: the PC's port is reopened on the update line by then,
  // even on a busy machine (a port opened after the acknowledgement went out has lost it).
  double switch_over = 0.5;
};

struct SimConfig {
  SimModel model = SimModel::kKv3;
  LineSettings line{9600, 'E', 7, 1};  // the dialogue line the device listens on
  bool has_identity = true;
  bool starts_in_update_mode = false;
  std::optional<Bytes> software_level;          // nullopt: DefaultSoftwareLevel(model)
  std::optional<std::vector<SimValue>> values;  // nullopt: DefaultSimValues()
  std::vector<SimFault> faults;
  SimTiming timing;

  // Device type, a blank and the software level: 21 characters unless the level was changed.
  Bytes Identity() const;
};

// The bounds of the fault script's numbers and texts.
inline constexpr int kSimMaxStep = 1000000000;
inline constexpr int kSimMaxNotYet = 1000000;
inline constexpr int kSimMaxDelayMs = 86400000;
inline constexpr std::size_t kSimMaxText = 4096;

// Reads a device name as described at the top of this file. The "sim:" prefix is required when
// require_prefix is true (port names) and optional otherwise (kelvane-sim). On a malformed name
// returns nullopt and, if error is given, a short English reason.
std::optional<SimConfig> ParseSimName(std::string_view name, bool require_prefix = true,
                                      std::string* error = nullptr);

// True for names the simulated device serves ("sim:" at the start).
bool IsSimName(std::string_view name);

}  // namespace kv
