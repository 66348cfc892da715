#include "link/verbindungstest.h"

#include "base/bytes.h"
#include "link/link_texts.h"

namespace kv {

Verbindungstest::Verbindungstest(CommControl& Due, Settings& settings, Clock& clock, Ui& ui)
    : settings_(settings), test_(Due, settings, clock, ui) {}

void Verbindungstest::Load() {
  // The pair labels fill in when the test starts; the port is known now.
  Baudanz.caption.clear();
  Paritaetanz.caption.clear();
  ShowPort();
  // A window closed before its test ran must not leave the previous test's answer standing.
  settings_.Connected = false;
}

void Verbindungstest::ShowPort() {
  const std::string& port = settings_.ComPort;
  COM.caption = link_texts::PortLabel(port);
}

void Verbindungstest::Activate() {
  // The close box waits for the search: the test always runs to its end.
  const Operation running(*this);
  test_.DetectLine([this](std::string_view baud, std::string_view parity) {
    Baudanz.caption = Cp1252ToUtf8(baud);
    Paritaetanz.caption = link_texts::ParityWord(parity);
    ShowPort();
  });
  Close();
}

}  // namespace kv
