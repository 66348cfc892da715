#include "link/connection_test.h"

#include "base/errors.h"
#include "link/dialogue.h"
#include "link/line_settings.h"
#include "link/link_texts.h"

namespace kv {

ConnectionTest::ConnectionTest(CommControl& comm, Settings& settings, Clock& clock, Ui& ui)
    : port_(comm, settings, clock, ui), settings_(settings), clock_(clock), ui_(ui) {}

bool ConnectionTest::DetectLine(const ShowPair& show) {
  ui_.Pump();
  settings_.DeviceIdent.clear();
  const std::string& baud = settings_.BaudRate;
  if (baud != "2400" && baud != "4800" && baud != "9600" && baud != "19200") {
    settings_.BaudRate = "9600";
  }
  if (settings_.Parity != "O") {
    settings_.Parity = "E";
  }
  if (show) {
    show(settings_.BaudRate, settings_.Parity);
  }
  settings_.Connected = false;
  // Copies: a probe must not see the pair it was given change under it.
  const std::string configured_baud = settings_.BaudRate;
  const std::string configured_parity = settings_.Parity;
  const int first = Probe(configured_baud, configured_parity);
  if (first == kProbeAnswered) {
    settings_.Connected = true;
    return true;
  }
  if (first == kProbeOpenFailed) {
    return false;
  }
  for (const LinePair& pair : kSearchList) {
    if (show) {
      show(pair.baud, pair.parity);
    }
    if (Probe(pair.baud, pair.parity) == kProbeAnswered) {
      settings_.BaudRate = std::string(pair.baud);
      settings_.Parity = std::string(pair.parity);
      settings_.Connected = true;
      return true;
    }
  }
  settings_.Connected = false;
  return false;
}

int ConnectionTest::Probe(std::string_view baud, std::string_view parity) {
  try {
    port_.OpenPort(DialogueLineSettings(baud, parity));
    port_.Send("S");
  } catch (const PortError&) {
    ui_.Message(link_texts::PortFailure(settings_.ComPort));
    port_.CloseQuietly();
    return kProbeOpenFailed;
  }
  int result = kProbeNoAnswer;
  try {
    AskIdentity(result);
    port_.ClosePort();
  } catch (const PortError&) {
    // A failure after the call ends this probe without a message, with the result so far; the
    // search goes on.
    port_.CloseQuietly();
  }
  return result;
}

void ConnectionTest::AskIdentity(int& result) {
  const double start = clock_.Now();
  Bytes answer;
  // Each read replaces the answer: "A" must come alone in the first read that delivers.
  port_.WaitUntil(start, timeouts::kProbeAnswer, [&] {
    answer = port_.ReadInput();
    return !answer.empty();
  });
  if (answer != "A") {
    return;
  }
  port_.Send("K");
  answer.clear();
  // The identity has the rest of the second from the same start.
  port_.WaitUntil(start, timeouts::kProbeIdentity, [&] {
    answer += port_.ReadInput();
    return !answer.empty() && answer.back() == kCR;
  });
  port_.Send("A");
  port_.Send("N");
  if (!answer.empty() && answer.front() == 'N') {
    result = kProbeAnswered;
    settings_.DeviceIdent = "?";
  }
  // A long answer beginning with "N" is an identity all the same.
  if (answer.size() >= 22) {
    result = kProbeAnswered;
    settings_.DeviceIdent = answer.substr(0, 21);
  }
}

}  // namespace kv
