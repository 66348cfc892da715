// The fault matrix: every procedure of the program against the simulated Kelvane in virtual time,
// with every fault the device can make at every step where it answers. A healthy run of each
// procedure gives its steps (the units the device received, counted as its fault script counts
// them); then each fault at each answered step is one case, and each case must end as the
// procedure's own rules say: not in success (unless the procedure's rule ignores that answer),
// with the message of that step, the port closed (the modem window keeps its port), the window's
// controls usable again, no wait past its deadline and no file written that should not be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "exchange/datenaustausch.h"
#include "link/link_texts.h"
#include "link/verbindungstest.h"
#include "modem/modem.h"
#include "power/power_monitor.h"
#include "shell/start.h"
#include "sim/sim_port.h"
#include "support/window_rig.h"
#include "tables/table_upload.h"
#include "tables/tables_texts.h"
#include "tables/updatetab_rig.h"
#include "update/program_fixtures.h"
#include "update/program_update.h"
#include "update/program_update_rig.h"
#include "update/update_texts.h"

namespace kv {
namespace {

using Strings = std::vector<std::string>;

enum class Fault { kSilence, kRefusal, kAPlusByte, kWrongReply, kCorruptData, kDroppedLine };

struct FaultKind {
  Fault fault;
  const char* name;
  const char* option;  // of the device's fault script
};

const FaultKind kFaults[] = {
    {Fault::kSilence, "silence", "silent"},
    {Fault::kRefusal, "refusal", "refuse"},
    {Fault::kAPlusByte, "A + another byte", "extra"},
    {Fault::kWrongReply, "wrong reply", "garbage"},
    {Fault::kCorruptData, "corrupted data", "corrupt"},
    {Fault::kDroppedLine, "dropped line", "drop"},
};

// What a run left behind.
struct Ended {
  bool success = false;
  Strings messages;
  bool port_open = false;
  bool released = false;
  double elapsed = 0.0;  // virtual seconds
  Strings files;         // in the window's folder afterwards
  std::vector<Bytes> units;
};

// What the procedure's rules say a case must give.
struct Expected {
  bool success = false;
  Strings messages;
};

// The step a fault hits, as the procedure sees it.
struct Step {
  int number;                       // counted from 1 over the device's life
  const std::vector<Bytes>& units;  // of the healthy run
  const Bytes& unit() const { return units[static_cast<std::size_t>(number - 1)]; }
  // The block an update-line unit belongs to: an announcement "S" belongs to the block after it.
  Bytes Block() const {
    const std::size_t i = static_cast<std::size_t>(number - 1);
    if (units[i] == "S" && i + 1 < units.size() && IsBlock(units[i + 1])) {
      return units[i + 1];
    }
    return units[i];
  }
  char Letter() const { return Block()[0]; }
  // How many blocks of this letter came before this one (0 for the first).
  int Nth() const {
    const Bytes block = Block();
    const std::size_t end = static_cast<std::size_t>(number - 1);
    int n = 0;
    for (std::size_t i = 0; i < end; ++i) {
      n += IsBlock(units[i]) && units[i][0] == block[0] ? 1 : 0;
    }
    return n;
  }
  bool IsAnnouncementOrBlock() const { return IsBlock(Block()); }
  // A unit of a connection probe: its call "S" (followed by "K") or the "K".
  bool IsProbe() const {
    const std::size_t i = static_cast<std::size_t>(number - 1);
    return units[i] == "K" || (units[i] == "S" && i + 1 < units.size() && units[i + 1] == "K");
  }
  static bool IsBlock(const Bytes& unit) {
    return unit.size() >= 8 && unit[1] == '\x13' && unit[2] == '\x58';
  }
};

struct Procedure {
  const char* name;
  std::string device;        // the healthy device's name
  bool keeps_port_open;      // the modem window
  double longest_wait;       // its longest single wait, seconds
  Strings files;             // what its folder holds after any run
  Strings success_messages;  // the boxes of a run that succeeds
  std::function<Ended(const std::string& device)> run;
  std::function<Expected(const Step& step, Fault fault)> expect;
  // The steps the fault is put at for a hit at `step`: a device that falls silent to a call stays
  // silent to the calls that repeat it.
  std::function<std::vector<int>(const Step& step, Fault fault)> fault_steps;
};

// A unit as a person reads it in a failure: its first bytes, others than letters as hex.
std::string Shown(const Bytes& unit) {
  std::string out;
  for (const char c : unit.substr(0, 10)) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '@') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    }
  }
  return unit.size() > 10 ? out + "..." : out;
}

std::string WithFault(const std::string& device, const FaultKind& kind,
                      const std::vector<int>& steps) {
  std::string option = kind.option;
  option += '=';
  for (std::size_t i = 0; i < steps.size(); ++i) {
    option += (i == 0 ? "" : ",") + std::to_string(steps[i]);
  }
  return device + (device.find('?') == std::string::npos ? "?" : "&") + option;
}

Strings FilesIn(const test::TempDir& dir) {
  Strings out;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A fault only where it can happen: corrupted data only on a block that carries data.
bool Applies(const Step& step, Fault fault) {
  if (fault == Fault::kCorruptData) {
    return Step::IsBlock(step.unit()) && step.unit().size() > 8;
  }
  return true;
}

// Units the device takes without an answer: the PC's acknowledgement "A" and its "N" after a
// reply in dialogue mode.
bool Answered(const Bytes& unit) {
  return unit != "A" && unit != "N";
}

// --- Dialogue procedures ---------------------------------------------------------------------

const char* const kRefused = "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!";
const char* const kPortFailed = "COM1: lässt sich nicht öffnen!";

// Silence to a call repeats over the three calls of an exchange.
std::vector<int> CallsRepeat(const Step& step, Fault fault) {
  if (fault == Fault::kSilence && step.unit() == "S") {
    return {step.number, step.number + 1, step.number + 2};
  }
  return {step.number};
}

// What a wrong reply to the request gives: a reply without CR is a frame once a second has passed
// without a character, so a request of one frame takes it and acknowledges it; a request of
// several frames waits for more and gives up.
enum class WrongReply { kTakenAsFrame, kGivenUp, kShownAsTooShort };

// One exchange of the dialogue engine hit at its call or its request.
Expected DialogueExpected(const Step& step, Fault fault, WrongReply wrong) {
  const bool call = step.unit() == "S";
  if (!call && fault == Fault::kWrongReply) {
    switch (wrong) {
      case WrongReply::kTakenAsFrame:
        return {true, {}};
      case WrongReply::kShownAsTooShort:
        // The power monitor empties its boxes for a reply too short and logs nothing.
        return {false, {}};
      case WrongReply::kGivenUp:
        break;
    }
  }
  switch (fault) {
    case Fault::kDroppedLine:
      return {false, {kPortFailed}};
    case Fault::kRefusal:
      // "R" to the call is a wrong answer; "R" to the request ends the exchange quietly.
      return call ? Expected{false, {kRefused}} : Expected{false, {}};
    case Fault::kAPlusByte:
      // After the reply's CR a further byte stays unread; after "A" it spoils the answer.
      return call ? Expected{false, {kRefused}} : Expected{true, {}};
    default:
      return {false, {kRefused}};
  }
}

using ExchangeRigType = test::WindowRig<Datenaustausch>;

std::unique_ptr<Datenaustausch> MakeExchangeWindow(ExchangeRigType& r, const std::string& name) {
  return std::make_unique<Datenaustausch>(r.Port(name), r.settings, r.clock, r.ui, r.chooser);
}

bool Idle(const Datenaustausch& w) {
  return w.Sammelabruf.enabled && w.Verlassen.enabled && w.Zyklischer_Abruf.enabled &&
         w.Abruf_Y.enabled && w.Einzelabruf.enabled && w.Zeitabruf.enabled && !w.Abbruch.enabled &&
         !w.Busy();
}

// The exchange was acknowledged: the PC's "A" is the traffic box's last line.
bool Acknowledged(const Datenaustausch& w) {
  const std::string ack = "PC -> KV  A";
  return w.LastQueryEnd() == QueryEnd::kAnswered && w.datanz.text.size() >= ack.size() &&
         w.datanz.text.compare(w.datanz.text.size() - ack.size(), ack.size(), ack) == 0;
}

Procedure Query(const char* name, void (Datenaustausch::*click)(), const char* par, const char* mst,
                WrongReply wrong) {
  Procedure p;
  p.name = name;
  p.device = "sim:KV3?line=9600O";
  p.keeps_port_open = false;
  p.longest_wait = 3.0 + 1.0;  // three calls of a second, then the reply's
  p.run = [click, par, mst](const std::string& device) {
    ExchangeRigType rig([&](ExchangeRigType& r) { return MakeExchangeWindow(r, device); });
    rig.window.Load();
    rig.window.Par.text = par;
    rig.window.MST.text = mst;
    const double start = rig.clock.Now();
    (rig.window.*click)();
    Ended run;
    run.success = Acknowledged(rig.window);
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released = Idle(rig.window);
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    run.units = rig.device().units();
    return run;
  };
  p.expect = [wrong](const Step& step, Fault fault) {
    return DialogueExpected(step, fault, wrong);
  };
  p.fault_steps = CallsRepeat;
  return p;
}

// The cyclic query: the first pass is hit; the cycle goes on after the message, and the person
// stops it during the pause that follows.
Procedure CyclicQuery() {
  Procedure p =
      Query("cyclic query", &Datenaustausch::Zyklischer_AbrufClick, "", "", WrongReply::kGivenUp);
  p.run = [](const std::string& device) {
    ExchangeRigType rig([&](ExchangeRigType& r) { return MakeExchangeWindow(r, device); });
    rig.window.Load();
    int passes = 0;
    bool first_shown = false;
    rig.window.ValuesShown = [&] {
      ++passes;
      first_shown = first_shown || (passes == 1 && !rig.window.mewanz.text.empty());
    };
    const double start = rig.clock.Now();
    double stop_at = -1.0;
    rig.ui.on_yield = [&] {
      if (stop_at < 0.0 && (passes > 0 || !rig.ui.messages.empty())) {
        stop_at = rig.clock.Now() + 1.0;  // in the pause after the first pass
      }
      if (stop_at >= 0.0 && rig.clock.Now() >= stop_at && rig.window.Abbruch.enabled) {
        rig.window.AbbruchClick();
      }
    };
    rig.window.Zyklischer_AbrufClick();
    Ended run;
    run.success = first_shown && rig.ui.messages.empty();
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released = Idle(rig.window);
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    // Only the first pass counts: its units, up to the acknowledgement.
    std::vector<Bytes> units = rig.device().units();
    if (units.size() > 3) {
      units.resize(3);
    }
    run.units = units;
    return run;
  };
  p.longest_wait = 3.0 + 10.0 + 1.0;  // the calls, then the pause in which it is stopped
  return p;
}

Procedure PowerMonitorTick() {
  Procedure p;
  p.name = "power monitor";
  p.device = "sim:KV3";
  p.keeps_port_open = false;
  p.longest_wait = 3.0;
  p.files = {"PowerManagementLog.txt"};
  using Rig = test::WindowRig<PowerMonitor>;
  p.run = [](const std::string& device) {
    Rig rig([&](Rig& r) {
      return std::make_unique<PowerMonitor>(r.Port(device), r.settings, r.clock, r.ui,
                                            r.dir.File("PowerManagementLog.txt"));
    });
    rig.settings.Parity = "E";
    rig.window.Load();
    rig.window.MonitorStartClick();
    const double start = rig.clock.Now();
    rig.window.PowerTimerTick();
    const bool logged = rig.dir.Read("PowerManagementLog.txt").find("Akkuldg") != std::string::npos;
    Ended run;
    run.success = rig.window.Monitoring() && logged;
    rig.window.MonitorStopClick();
    rig.window.PowerTimerTick();  // a stop ends monitoring at the next tick
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released = !rig.window.Monitoring() && rig.window.MonitorStart.enabled &&
                   rig.window.Verlassen.enabled && !rig.window.MonitorStop.enabled;
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    std::vector<Bytes> units = rig.device().units();
    units.resize(std::min<std::size_t>(units.size(), 3));  // the first tick's exchange
    run.units = units;
    return run;
  };
  p.expect = [](const Step& step, Fault fault) {
    return DialogueExpected(step, fault, WrongReply::kShownAsTooShort);
  };
  p.fault_steps = CallsRepeat;
  return p;
}

// --- Connection test -------------------------------------------------------------------------

// The device hears only the probes on its own line: the configured pair and that pair again when
// its turn comes in the search list, four units later. A fault of the device is a fault at both.
// A probe hit at its call sends nothing more; one hit at the "K" still sends "A" and "N", unless
// the line dropped there, which ends the probe at once.
std::vector<int> BothProbes(const Step& step, Fault fault) {
  if (step.unit() == "S") {
    return {step.number, step.number + 1};
  }
  if (fault == Fault::kAPlusByte) {
    return {step.number};  // the identity is long enough still: the probe succeeds
  }
  return {step.number, step.number + (fault == Fault::kDroppedLine ? 2 : 4)};
}

// In an update procedure the connection test's units are probes; the rest are hit once.
std::vector<int> ProbesRepeat(const Step& step, Fault fault) {
  if (step.IsProbe()) {
    return BothProbes(step, fault);
  }
  return {step.number};
}

Procedure ConnectionTest() {
  Procedure p;
  p.name = "connection test";
  p.device = "sim:KV3";
  p.keeps_port_open = false;
  p.longest_wait = 9 * 1.0;
  using Rig = test::WindowRig<Verbindungstest>;
  p.run = [](const std::string& device) {
    Rig rig([&](Rig& r) {
      return std::make_unique<Verbindungstest>(r.Port(device), r.settings, r.clock, r.ui);
    });
    rig.settings.BaudRate = "9600";
    rig.settings.Parity = "E";
    Start start(rig.settings, rig.ui, StartWindows{&rig.window}, rig.dir.File("KV.CFG"));
    const double start_time = rig.clock.Now();
    start.MenuVerbClick();
    Ended run;
    run.success = rig.settings.Connected;
    run.messages = rig.ui.messages;
    if (run.success && !run.messages.empty()) {
      run.messages.erase(run.messages.begin());  // the report of the connection
    }
    run.port_open = rig.device().attached();
    run.released = rig.window.CloseRequested() && !start.Busy();
    run.elapsed = rig.clock.Now() - start_time;
    run.files = FilesIn(rig.dir);
    run.units = rig.device().units();
    return run;
  };
  p.expect = [](const Step& step, Fault fault) {
    // An identity with a further byte is still 22 characters or more: a connection.
    if (step.unit() == "K" && fault == Fault::kAPlusByte) {
      return Expected{true, {}};
    }
    return Expected{false, {std::string(link_texts::kNotConnected)}};
  };
  p.fault_steps = BothProbes;
  return p;
}

// --- Modem -----------------------------------------------------------------------------------

const char* const kModemRefused = "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";
const char* const kModemNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";

Procedure ModemMessages() {
  Procedure p;
  p.name = "modem messages";
  p.device = "sim:MODEM";
  p.keeps_port_open = true;
  p.longest_wait = 3.0 + 1.0;  // three calls, then the answer's second
  using Rig = test::WindowRig<Modem>;
  p.run = [](const std::string& device) {
    Rig rig([&](Rig& r) {
      return std::make_unique<Modem>(r.Port(device), r.settings, r.clock, r.ui, r.Sleeper());
    });
    Modem& m = rig.window;
    m.Load();
    m.Activate();
    m.TAKZ.text = "012";
    m.TDAT.text = "181226";
    m.TUHR.text = "0930";
    m.TMST.text = "00001234";
    m.TPAR.text = "0017";
    m.TMEW.text = "12.5";
    const double start = rig.clock.Now();
    const bool clock_sent = m.SendClock();
    const bool value_sent = m.SendValue();
    Ended run;
    run.success = clock_sent && value_sent;
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released = m.Command1.enabled && m.Command2.enabled && m.Command3.enabled;
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    run.units = rig.device().units();
    return run;
  };
  p.expect = [](const Step& step, Fault fault) {
    const bool call = step.unit() == "S";
    if (fault == Fault::kDroppedLine) {
      // The window keeps its port open, so the line stays down for the second message too.
      const Strings once = {kPortFailed, kModemNotAccepted};
      if (step.number <= 2) {
        return Expected{false, {kPortFailed, kModemNotAccepted, kPortFailed, kModemNotAccepted}};
      }
      return Expected{false, once};
    }
    if (call) {
      return Expected{false, {kModemRefused, kModemNotAccepted}};
    }
    if (fault == Fault::kSilence) {
      return Expected{false, {kModemRefused, kModemNotAccepted}};
    }
    return Expected{false, {kModemNotAccepted}};
  };
  p.fault_steps = CallsRepeat;
  return p;
}

// --- Table upload ----------------------------------------------------------------------------

// The reply a fault leaves the procedure with at a block or its announcement.
enum class Reply { kEmpty, kN, kOther, kAccepted };

Reply ReplyOf(const Step& step, Fault fault) {
  const bool announcement = step.unit() == "S";
  if (announcement || fault == Fault::kSilence || fault == Fault::kDroppedLine) {
    return Reply::kEmpty;
  }
  switch (fault) {
    case Fault::kRefusal:
      return Reply::kN;
    case Fault::kCorruptData:
      return Reply::kAccepted;  // taken and answered; the device's own check finds it later
    default:
      return Reply::kOther;
  }
}

Procedure TableUpload(bool switch_over) {
  Procedure p;
  p.name = switch_over ? "table upload with switch-over" : "table upload on the update line";
  p.device = switch_over ? "sim:KV3" : "sim:KV3?mode=update";
  p.success_messages = {std::string(tables_texts::kDone)};
  p.keeps_port_open = false;
  p.longest_wait = 30.0;
  p.run = [](const std::string& device) {
    test::UpdatetabRig rig(device);
    rig.LoadGood();
    const double start = rig.clock.Now();
    rig.ui.messages.clear();
    rig.window.TabStartClick();
    Ended run;
    run.success = rig.ui.messages == Strings{std::string(tables_texts::kDone)};
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released = rig.Released();
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    run.units = rig.device().units();
    return run;
  };
  p.expect = [switch_over](const Step& step, Fault fault) -> Expected {
    using namespace tables_texts;
    const auto S = [](std::string_view text) { return std::string(text); };
    const Reply reply = ReplyOf(step, fault);
    if (!step.IsAnnouncementOrBlock()) {
      // The connection test's and the switch-over's units on the dialogue line.
      if (step.IsProbe() && step.unit() == "K" && fault == Fault::kAPlusByte) {
        return {true, {}};  // the identity is long enough still
      }
      if (step.IsProbe()) {
        // The search finds the device at its pair again only if the fault is gone: it is not.
        return {false, {S(link_texts::kNotConnected)}};
      }
      if (fault == Fault::kDroppedLine) {
        return {false, {S(kPortFailure)}};
      }
      // The call in front of the request is not answered on the line the PC listens on: only
      // a call the device did not take loses the request.
      if (step.unit() == "S" && fault == Fault::kAPlusByte) {
        return {true, {}};
      }
      return {false, {S(kNoSwitchOver), S(kNoSwitchOverHint)}};
    }
    const char letter = step.Letter();
    // Up to the layout choice a failing port operation has a message of its own.
    const bool before_transfer = letter == 'V' || letter == 'a' || letter == 'b' || letter == 'c' ||
                                 (letter == 'W' && step.Nth() == 0 && switch_over);
    if (fault == Fault::kDroppedLine && before_transfer) {
      return {false, {S(kPortFailure)}};
    }
    switch (letter) {
      case 'V':
        // Not on the update line: the connection test on the dialogue line, which a device in
        // update mode does not hear.
        return {false, {S(link_texts::kNotConnected)}};
      case 'b':
        // The healthy device refuses "a" and "b" and takes "c": the KV3 layout.
        return {true, {}};
      case 'c':
        return {false, {S(kOldDevice)}};
      case 'W':
        if (step.Nth() == 0 && switch_over) {
          return reply == Reply::kN || reply == Reply::kAccepted
                     ? Expected{true, {}}
                     : Expected{false, {S(kCheckRefused)}};
        }
        return {false, {S(kChecksumRefused)}};
      case 'a':
        return {true, {}};
      case '2':
        return {false, {S(kTransferRefused)}};
      case 'P':
        return reply == Reply::kAccepted ? Expected{false, {S(kChecksumRefused)}}
                                         : Expected{false, {S(kBlockRefused)}};
      default:  // "L" and "X": their replies are ignored
        return {true, {}};
    }
  };
  p.fault_steps = ProbesRepeat;
  return p;
}

// --- Program updates -------------------------------------------------------------------------

template <class W>
Procedure ProgramUpdate(const char* name, const std::string& device, const Bytes& file,
                        const char* file_name, int pages) {
  Procedure p;
  p.name = name;
  p.device = device;
  p.keeps_port_open = false;
  p.longest_wait = 30.0;
  p.files = {file_name};
  p.success_messages = {std::string(update_texts::kSucceeded)};
  using Rig = test::WindowRig<W>;
  p.run = [file, file_name](const std::string& dev) {
    Rig rig(test::ProgramUpdateOn<W>(dev));
    rig.dir.Write(file_name, file);
    rig.chooser.answer = rig.dir.File(file_name);
    rig.window.ChPro.checked = true;
    rig.window.ChProClick();
    const double start = rig.clock.Now();
    rig.window.ProStartClick();
    Ended run;
    run.success = rig.window.LastEnd() == ProgramUpdateEnd::kSucceeded;
    run.messages = rig.ui.messages;
    run.port_open = rig.device().attached();
    run.released =
        rig.window.proEnd.enabled && rig.window.ProStart.enabled && rig.window.ChPro.enabled;
    run.elapsed = rig.clock.Now() - start;
    run.files = FilesIn(rig.dir);
    run.units = rig.device().units();
    return run;
  };
  const bool kv2 = pages == 128;
  p.expect = [kv2](const Step& step, Fault fault) -> Expected {
    namespace t = update_texts;
    const Reply reply = ReplyOf(step, fault);
    const std::string no_connection =
        std::string(t::kNoConnection) + std::string(t::kProgrammingMode);
    if (!step.IsAnnouncementOrBlock()) {
      if (step.IsProbe() && step.unit() == "K" && fault == Fault::kAPlusByte) {
        return {true, {}};  // the identity is long enough still
      }
      if (step.IsProbe()) {
        return {false, {no_connection}};
      }
      if (fault == Fault::kDroppedLine) {
        return {false, {std::string(t::kTransferFailed)}};
      }
      if (step.unit() == "S" && fault == Fault::kAPlusByte) {
        return {true, {}};
      }
      return {false, {t::ProgrammingRefused(11), std::string(t::kProgrammingMode)}};
    }
    const char letter = step.Letter();
    if (fault == Fault::kDroppedLine && letter != 'L' && letter != 'X') {
      // A pulled adapter ends the transfer at once with its own message.
      return {false, {std::string(t::kTransferFailed)}};
    }
    switch (letter) {
      case 'V':
        if (kv2 && step.Nth() == 0) {
          // KV II: the "V" after EnsureOpen takes "N" or "A".
          return reply == Reply::kN || reply == Reply::kAccepted
                     ? Expected{true, {}}
                     : Expected{false, {t::ProgrammingRefused(12)}};
        }
        return {false, {t::ProgrammingRefused(16)}};
      case 'a':
        return {true, {}};  // any reply but "A" goes on
      case '0':
        return {false, {t::ProgrammingRefused(13)}};
      case '1':
        return {false, {t::ProgrammingRefused(14)}};
      case 'c':
        return {false, {t::ProgrammingRefused(91)}};
      case 'P':
        if (reply == Reply::kAccepted) {
          return {false, {t::ProgrammingRefused(16)}};
        }
        if (kv2) {
          return {false,
                  {t::ProgrammingRefused(15) + "\r\n\r\n" + std::string(t::kNotOperational)}};
        }
        return {false, {t::ProgrammingRefused(15)}};
      default:  // "L" and "X"
        return {true, {}};
    }
  };
  p.fault_steps = ProbesRepeat;
  return p;
}

std::vector<Procedure> Procedures() {
  std::vector<Procedure> out;
  out.push_back(ConnectionTest());
  out.push_back(Query("query Z", &Datenaustausch::Abruf_YClick, "0017", "00004711",
                      WrongReply::kTakenAsFrame));
  out.push_back(Query("query J", &Datenaustausch::EinzelabrufClick, "0017", "00004711",
                      WrongReply::kTakenAsFrame));
  out.push_back(
      Query("collective query", &Datenaustausch::SammelabrufClick, "", "", WrongReply::kGivenUp));
  out.push_back(
      Query("time query", &Datenaustausch::ZeitabrufClick, "", "", WrongReply::kTakenAsFrame));
  out.push_back(CyclicQuery());
  out.push_back(TableUpload(true));
  out.push_back(TableUpload(false));
  out.push_back(ProgramUpdate<updatepro>("KV II update", "sim:KV2",
                                         test::WriteProgramFile(test::PatternPages(128, 3)),
                                         "kv2.pro", 128));
  out.push_back(ProgramUpdate<UpdateproKv3>(
      "KV III update", "sim:KV3",
      test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 5))), "kv3.pr3", 256));
  out.push_back(PowerMonitorTick());
  out.push_back(ModemMessages());
  return out;
}

class FaultMatrix : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FaultMatrix, EveryFaultAtEveryAnsweredStepEndsAsItsRuleSays) {
  const Procedure p = Procedures()[GetParam()];
  const Ended healthy = p.run(p.device);
  ASSERT_TRUE(healthy.success) << p.name << ": " << ::testing::PrintToString(healthy.messages);
  ASSERT_FALSE(healthy.units.empty());
  int cases = 0;
  int failing = 0;
  int ignored = 0;
  int steps = 0;
  for (int number = 1; number <= static_cast<int>(healthy.units.size()); ++number) {
    const Step step{number, healthy.units};
    if (!Answered(step.unit())) {
      continue;
    }
    ++steps;
    for (const FaultKind& kind : kFaults) {
      if (!Applies(step, kind.fault)) {
        continue;
      }
      ++cases;
      Expected expected = p.expect(step, kind.fault);
      if (expected.success) {
        expected.messages = p.success_messages;
      }
      const std::string device = WithFault(p.device, kind, p.fault_steps(step, kind.fault));
      SCOPED_TRACE(std::string(p.name) + ", step " + std::to_string(number) + " (" +
                   Shown(step.unit()) + "), " + kind.name + ": " + device);
      const Ended run = p.run(device);
      const bool ok = run.success == expected.success && run.messages == expected.messages &&
                      run.port_open == p.keeps_port_open && run.released &&
                      run.elapsed <= healthy.elapsed + p.longest_wait && run.files == healthy.files;
      EXPECT_EQ(run.success, expected.success);
      EXPECT_EQ(run.messages, expected.messages);
      EXPECT_EQ(run.port_open, p.keeps_port_open);
      EXPECT_TRUE(run.released);
      EXPECT_LE(run.elapsed, healthy.elapsed + p.longest_wait);
      EXPECT_EQ(run.files, healthy.files);
      if (!ok) {
        std::printf(
            "wrong: %s step %d (%s) %s: success %d messages %s port %d released %d "
            "%.3f s files %zu\n",
            p.name, number, Shown(step.unit()).c_str(), kind.name, run.success ? 1 : 0,
            ::testing::PrintToString(run.messages).c_str(), run.port_open ? 1 : 0,
            run.released ? 1 : 0, run.elapsed, run.files.size());
      }
      failing += ok ? 0 : 1;
      ignored += expected.success ? 1 : 0;
      if (failing > 60) {
        FAIL() << "more than 60 cases wrong; stopping";
      }
    }
  }
  EXPECT_EQ(healthy.files, p.files);
  std::printf(
      "fault matrix, %s: %d answered steps, %d cases (%d of them at an answer the "
      "procedure ignores), %d wrong\n",
      p.name, steps, cases, ignored, failing);
}

INSTANTIATE_TEST_SUITE_P(Procedures, FaultMatrix,
                         ::testing::Range<std::size_t>(0, Procedures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           std::string name = Procedures()[param.param].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace kv
