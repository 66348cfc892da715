#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/serial_port.h"

namespace kv {

// One line setting the test tries: baud rate text and parity letter.
struct LinePair {
  std::string_view baud;
  std::string_view parity;
};

// The order in which the search tries the dialogue lines.
inline constexpr std::array<LinePair, 8> kSearchList{{
    {"2400", "E"},
    {"2400", "O"},
    {"4800", "E"},
    {"4800", "O"},
    {"9600", "E"},
    {"9600", "O"},
    {"19200", "E"},
    {"19200", "O"},
}};

// Probe results.
inline constexpr int kProbeNoAnswer = 0;
inline constexpr int kProbeAnswered = 1;
inline constexpr int kProbeOpenFailed = 2;

// Finds the line on which the device answers and asks its identity. Sets Connected, DeviceIdent
// and, when the device answers on another pair, BaudRate and Parity.
class ConnectionTest {
 public:
  // Called with the pair about to be tried, so the window can show it.
  using ShowPair = std::function<void(std::string_view baud, std::string_view parity)>;

  ConnectionTest(CommControl& comm, Settings& settings, Clock& clock, Ui& ui);

  // Connected afterwards; on a failure at opening the first probe, no search is made.
  bool DetectLine(const ShowPair& show = {});
  int Probe(std::string_view baud, std::string_view parity);

 private:
  // The probe's dialogue after the port is open and "S" has gone out; sets result as it goes.
  void AskIdentity(int& result);

  SerialPort port_;
  Settings& settings_;
  Clock& clock_;
  Ui& ui_;
};

}  // namespace kv
