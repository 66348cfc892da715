#pragma once
// The simulated Kelvane: the device at the far end of one serial line, together with that line.
//
// Everything is timed on the caller's clock (seconds as kv::Clock::Now gives them). What the PC
// sends reaches the device one character time per byte later; what the device answers becomes
// readable a turnaround plus its own character times later. Because every byte carries its time,
// the device works out its answers when the bytes are handed over and the port only asks which
// answers are due, so virtual time (FakeClock) and real time behave the same.
//
// The device understands only what is sent with the line settings of its current mode; anything
// else is what a real device would see as garbage: it is dropped, and a half-received unit with
// it. In the same way the PC receives the device's bytes only while it listens with the settings
// they were sent with.
//
// Modes. Each mode has its own line, its own receiver and its own refusal:
//
//   dialogue  the configured line (e.g. 9600,E,7,1); units are calls and requests; refusal "R".
//             "S" is a call and is answered "A"; after it one request follows, handled by the
//             handler of its kind (see kDialogueRequests in sim_device.cpp): "K" gives the
//             identity + CR (or "N" + CR without identity); the queries "Z", "J", "P" and "T" are
//             answered from the device's values (sim_queries.cpp); "@UPDATEREQ" + CR switches to
//             update mode and is answered "@UPDATEACK" + CR on the update line (the "A" of the call
//             in front of it is held back, so the PC sees the acknowledgement alone). Requests this
//             device does not serve are answered "R", which ends the exchange on the PC side
//             without an acknowledgement. Outside a call every character but "S" is taken
//             quietly, such as the PC's "A" and "N" after a reply.
//   update    "19200,n,8,1"; units are announcements ("S", admitted with "A") and blocks (an
//             8-byte header whose bytes add up to 0 modulo 256, then the data); refusal "N". A
//             "N" in place of the header after an admission withdraws the announcement. The
//             blocks and their answers are described in sim_update.cpp. Block "X" takes the
//             device back to dialogue mode after its answer.
//   modem     the model MODEM: a modem on the configured line (sim_modem.cpp). A call "S" is
//             answered "A", a clock or value message up to CR "A"; refusal "R". After a DTR
//             pulse it sends a few lines of text.
//
// The device changes mode only by the protocol, never from the line settings it sees.
//
// Adding a dialogue request kind: declare its handler below and give it one line in
// kDialogueRequests (sim_device.cpp). Adding a mode: an enumerator, its receiver declared below
// and one line in kModes (sim_device.cpp), plus where it starts in StartMode if a model starts
// in it.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "link/line_settings.h"
#include "sim/sim_config.h"
#include "sim/sim_peer.h"
#include "sim/sim_power.h"

namespace kv {

// How much of the PC's line settings the device's side can see. On an in-process line all of
// them; on a Linux pseudo-terminal only the baud rate, odd parity and the stop bits (the terminal
// keeps neither the parity enable nor the data bits).
enum class LineSight { kFull, kBaudAndOdd };

// Whether bytes sent with `sent` reach a receiver set to `receiver`.
bool SameLine(const LineSettings& sent, const LineSettings& receiver, LineSight sight);

// Table memory of every model; program memory of a KV 1 or KV 2 and of a KV 3.
inline constexpr std::size_t kSimTableMemorySize = 16384;
std::size_t ProgramMemorySize(SimModel model);

class SimDevice final : public SimPeer {
 public:
  explicit SimDevice(SimConfig config, LineSight sight = LineSight::kFull);

  const SimConfig& config() const { return config_; }
  // Seconds the device took of its own before its replies, over its whole life: turnarounds,
  // erases, the switch-over, and the waits and delays of the fault script. A program that waits
  // for every reply cannot be faster than these plus the character times of what crossed the
  // line.
  double OwnDelay() const { return own_delay_; }

  // --- The PC's end of the line ---

  // The PC opens its port at `now`. Throws PortError when the fault script says this opening
  // fails or another port is already attached. What the device sent before is gone (a port
  // starts with empty buffers), and a dropped line is up again.
  void Attach(double now) override;
  // The PC closes its port. Bytes already sent still reach the device.
  void Detach(double now) override;
  bool attached() const override { return attached_; }

  // The PC sends bytes at `now` with its line settings; they go out one after the other, after
  // whatever the PC was still sending.
  void Transmit(double now, const LineSettings& line, std::string_view bytes) override;
  // One byte reached the device at `time` with these settings (the pty server hands over bytes
  // that have already travelled). Times must not decrease from call to call.
  void Hear(double time, const LineSettings& line, char byte) override;

  // What the PC reads at `now` listening with `line`: the device's bytes that are due. Bytes the
  // device sent with other settings are lost.
  Bytes Collect(double now, const LineSettings& line) override;
  // When the next byte of the device becomes due; nullopt when nothing is on its way.
  std::optional<double> NextOutputTime() const;
  // When the burst that starts with the next byte has fully arrived: the bytes that follow each
  // other without a pause (within two character times). A reader that wakes then takes a reply
  // sent in one piece in one read, as a port's driver hands over what came in together.
  std::optional<double> NextBurstTime() const override;

  // The line has dropped (fault script) and the port has not been opened again since.
  bool LineDown(double now) const override;

  // The PC switches its DTR line at `now` (an in-process port; a pseudo-terminal has no such
  // line). A modem that saw it off for a while sends its text lines when it comes on again.
  void SetDtr(double now, bool on) override;
  LineSettings SwitchOverLine() const override { return config_.line; }

  // --- Inspection (tests, kelvane-sim) ---

  // Steps so far: units received on the device's line.
  int steps() const { return step_; }
  // The units received on the device's line, in order; the last few thousand of them.
  const std::vector<Bytes>& units() const { return units_; }
  // Openings of the port so far.
  int openings() const { return openings_; }
  // The 16384 bytes of table memory, as the "P" blocks of a table upload wrote them.
  const Bytes& table_memory() const { return table_memory_; }
  // The program memory (32768 bytes for a KV 1 and KV 2, 65536 for a KV 3), as the "P" blocks of
  // a program update wrote them; at the start a program of bytes 255 with its checksum.
  const Bytes& program_memory() const { return program_memory_; }

 private:
  enum class Mode { kDialogue, kUpdate, kModem };
  enum class State {
    kIdle,      // waiting for a call (dialogue) or an announcement (update)
    kCalled,    // dialogue: a call was answered, the request comes next
    kRequest,   // dialogue: a request is coming in
    kAdmitted,  // update: an announcement was admitted, the header comes next
    kBlock,     // update: a block is coming in
  };
  // Where the "P" blocks of update mode go.
  enum class Target { kNone, kTables, kProgram };
  enum class Layout { kNone, kText, kKv3 };

  // What the device sends for one unit: pieces, each a pause after the previous one.
  struct Piece {
    double pause = 0.0;
    Bytes bytes;
    int repeats = 1;     // sent this many times,
    double gap = 0.0;    // each repetition this long after the one before
    bool whole = false;  // readable in one piece once its last byte has arrived
  };
  using Reply = std::vector<Piece>;
  using Handler = Reply (SimDevice::*)(double time, const Bytes& unit);

  // One request kind of dialogue mode: its letter, how long it is (1: the letter alone, 0: up
  // to and with CR, n: exactly n characters) and who answers it.
  struct Request {
    char letter;
    int length;
    Handler handler;
  };
  static const Request* DialogueRequest(char letter);

  // One mode: its receiver of single bytes, its line (the configured dialogue line or a fixed
  // one) and the text it sends to refuse.
  struct ModeRole {
    Mode mode;
    void (SimDevice::*hear)(double time, char byte);
    std::optional<LineSettings> fixed_line;  // nullopt: the configured line
    const char* refusal;
  };
  static const ModeRole& RoleOf(Mode mode);
  static Mode StartMode(const SimConfig& config);
  // The handler for a received block of update mode.
  static Handler BlockHandler(const Bytes& block);

  // Bytes on their way to the PC: one piece, perhaps repeated, made byte by byte as it is due.
  struct Burst {
    LineSettings line;
    Bytes bytes;
    double start;      // the first byte's transmission begins
    double character;  // one character on the line
    double period;     // from one repetition's start to the next
    int repeats;
    bool whole;
    double free_before;     // the device's sender was busy until then before this burst
    int repeat = 0;         // repetitions done
    std::size_t index = 0;  // next byte in the current repetition
    double Due() const;
  };
  void PopByte();

  void HearDialogue(double time, char byte);
  void HearUpdate(double time, char byte);
  void HearModem(double time, char byte);
  void TakeUnit(double time, const Bytes& unit, Handler handler);
  void Send(double time, const Reply& reply);
  void Forget();
  const LineSettings& CurrentLine() const;
  Bytes Refusal() const { return RoleOf(mode_).refusal; }
  void SwitchMode(Mode mode);
  void WithholdCallAnswer(double time);

  // Dialogue handlers (sim_device.cpp).
  Reply HandleCall(double time, const Bytes& unit);
  Reply HandleIdentity(double time, const Bytes& request);
  Reply HandleUpdateRequest(double time, const Bytes& request);
  Reply HandleUnserved(double time, const Bytes& request);
  Reply HandleQuiet(double time, const Bytes& unit);
  // The power status of a KV III (sim_power.cpp).
  Reply HandlePowerStatus(double time, const Bytes& request);

  // Update handlers (sim_update.cpp).
  Reply HandleAnnouncement(double time, const Bytes& unit);
  Reply HandleVerify(double time, const Bytes& block);
  Reply HandleTableCheck(double time, const Bytes& block);
  Reply HandleLayout(double time, const Bytes& block);
  Reply HandleTableStart(double time, const Bytes& block);
  Reply HandleErase(double time, const Bytes& block);
  Reply HandlePage(double time, const Bytes& block);
  Reply HandleAccept(double time, const Bytes& block);
  Reply HandleExit(double time, const Bytes& block);
  Reply HandleRefuse(double time, const Bytes& block);
  bool ProgramChecksumRight() const;
  bool TableChecksumRight() const;

  // Modem handlers (sim_modem.cpp).
  Reply HandleModemMessage(double time, const Bytes& message);

  // Query handlers (sim_queries.cpp): "Z" and "J", "P", "T".
  Reply HandleValueQuery(double time, const Bytes& request);
  Reply HandleCollectiveQuery(double time, const Bytes& request);
  Reply HandleTimeQuery(double time, const Bytes& request);
  const std::vector<SimValue>& Values() const;
  Bytes ValueEntry(std::size_t index) const;
  Reply ValueReply(char letter, const std::vector<std::size_t>& chosen, bool multi_frame);

  SimConfig config_;
  LineSight sight_;
  Mode mode_ = Mode::kDialogue;
  std::optional<Mode> mode_after_reply_;
  State state_ = State::kIdle;
  Bytes unit_;               // the request or block being received
  double last_heard_ = 0.0;  // when the last understood byte arrived

  Target target_ = Target::kNone;
  Layout layout_ = Layout::kNone;
  Bytes table_memory_;
  Bytes program_memory_;
  SimPower power_;

  bool attached_ = false;
  int openings_ = 0;
  int step_ = 0;
  std::vector<Bytes> units_;
  std::optional<double> dropped_at_;
  std::optional<double> dtr_off_since_;
  int queries_served_ = 0;  // the values drift a little from query to query

  double pc_free_at_ = 0.0;      // the PC's sender is busy until then
  double device_free_at_ = 0.0;  // the device's sender is busy until then
  double own_delay_ = 0.0;       // see OwnDelay
  std::deque<Burst> output_;
};

}  // namespace kv
