#pragma once
// The transport of table and program updates: the switch from the dialogue line onto the update
// line "19200,n,8,1", and the block protocol on it (announce with "S", admission "A", one frame
// with a header check byte, the device's short reply). Which blocks go in which order, and what
// a failure means to the user, belongs to the calling procedure; the link shows no messages.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/event_pump.h"
#include "base/settings.h"
#include "link/comm_control.h"
#include "link/line_settings.h"
#include "link/serial_port.h"

namespace kv {

// The request that switches the device over, and its acknowledgement, matched exactly.
inline constexpr std::string_view kUpdateRequest = "S@UPDATEREQ\r";
inline constexpr std::string_view kUpdateAcknowledge = "@UPDATEACK\r";

// The most data bytes one block carries.
inline constexpr std::size_t kMaxBlockData = 256;
// The size of a block's header, check byte included.
inline constexpr std::size_t kBlockHeaderSize = 8;

// A whole block frame: letter, 0x13, 0x58, 0x00, address high and low byte, the data length
// modulo 256, the check byte that makes the eight header bytes add up to 0 modulo 256, then the
// data (no check covers them). More than kMaxBlockData bytes are a caller's fault and throw
// std::length_error.
Bytes BlockFrame(char letter, std::uint16_t address, std::string_view data = {});

// The two moments of the switch-over at which the caller shows progress.
enum class SwitchStage {
  kUpdateLineOpen,  // the request is out and the port is open on the update line
  kAnswerTaken,     // the acknowledgement (or what came instead) has been collected
};

class UpdateLink {
 public:
  using Progress = std::function<void(SwitchStage)>;

  // Duep is the window's own port control.
  UpdateLink(CommControl& Duep, Settings& settings, Clock& clock, EventPump& pump);

  // Opens the port on the update line and asks with block "V" whether the device already
  // listens there. `opened` runs between opening and sending (the table window shows its first
  // mark then). Yes leaves the port open; no closes it. Port failures, the "V" block's
  // included, are thrown.
  bool ProbeUpdateMode(const std::function<void()>& opened = {});

  // Sends the switch-over request on the dialogue line from Settings, closes the port once the
  // request has left it, reopens on the update line and waits up to 5 s for the acknowledgement.
  // The port is left open on the update line whatever the answer. Port failures are thrown.
  bool RequestUpdateMode(const Progress& progress = {});

  // Opens the port with the settings last applied, unless it is open.
  void EnsureOpen();

  // Announces one block, sends it once admitted and returns the device's reply within `timeout`
  // seconds; "" when the announcement was not admitted (then "N" is written and no frame goes),
  // nothing came, or a port operation failed.
  Bytes SendBlock(char letter, std::uint16_t address, std::string_view data, double timeout);

  // The content of the first read that delivers anything within `timeout` seconds; "" when
  // nothing came or the port failed. Neither collected over reads nor cut.
  Bytes ReceiveReply(double timeout);

  // Whether the last SendBlock or ReceiveReply ended because a port operation failed (a pulled
  // adapter, the far end of a pseudo-terminal gone) rather than by the device's answer or its
  // silence. The caller decides what that means at its step.
  bool PortFailed() const { return port_failed_; }

  void ClosePort() { port_.ClosePort(); }
  void CloseQuietly() { port_.CloseQuietly(); }
  bool IsOpen() const { return port_.IsOpen(); }

 private:
  SerialPort port_;
  Settings& settings_;
  Clock& clock_;
  std::string last_settings_;
  bool port_failed_ = false;
};

}  // namespace kv
