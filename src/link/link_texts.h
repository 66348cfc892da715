#pragma once
// The texts the link's windows and exchanges show in message boxes and labels (UTF-8). Control
// captions stay with their controls. Port and settings fields are code page 1252 bytes and are
// converted here.

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kv::link_texts {

// A port that cannot be opened (or failed during an exchange), by its ComPort field.
inline std::string PortFailure(std::string_view com_port) {
  return "COM" + Cp1252ToUtf8(com_port) + ": lässt sich nicht öffnen!";
}
inline constexpr std::string_view kKelvaneRefused =
    "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!";
inline constexpr std::string_view kModemRefused =
    "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";
// No device answered the connection test.
inline constexpr std::string_view kNotConnected =
    "Verbindung mit Kelvane konnte nicht hergestellt werden.\r\n"
    "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
    "COM-Port angeschlossen und eingeschaltet ist!";
// "gerade" for "E", "ungerade" for anything else (the test only ever shows "E" or "O").
inline std::string ParityWord(std::string_view parity) {
  return parity == "E" ? "gerade" : "ungerade";
}
// The connection test window's port label, by the last character of ComPort.
inline std::string PortLabel(std::string_view com_port) {
  return "Schnittstelle: COM" +
         Cp1252ToUtf8(com_port.empty() ? com_port : com_port.substr(com_port.size() - 1));
}

}  // namespace kv::link_texts
