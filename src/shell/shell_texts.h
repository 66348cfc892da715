#pragma once
// The texts the main window shows in its message boxes and menu (UTF-8, line breaks CR LF).
// Control captions stay with their controls.

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/settings.h"
#include "base/version.h"
#include "link/device_model.h"
#include "link/link_texts.h"

namespace kv::shell_texts {

inline constexpr std::string_view kProgrammingWarning =
    "Wichtiger Hinweis:\r\n"
    "\r\n"
    "Führen Sie den Programmiervorgang nur aus, wenn die Stromversorgung\r\n"
    "der Kelvane II sichergestellt ist (Akku ausreichend geladen\r\n"
    "oder Ladegerät angeschlossen) und achten Sie auf eine sichere\r\n"
    "Verbindung zum PC (Stecker verschraubt)!\r\n"
    "\r\n"
    "Eine Unterbrechung während der Programmierung kann dazu führen, dass\r\n"
    "das Programm nicht lauffähig ist und das Gerät in die Werkstatt muss!\r\n";

inline std::string Information() {
  return std::string("Information zu diesem Programm:\r\n\n") +
         "Versionsnummer: " + kProgramVersion + "\r\n" + "Versionsdatum:  30.10.2006";
}

// What the connection test found, from the record it filled.
inline std::string ConnectionReport(const Settings& settings) {
  const std::string& ident = settings.DeviceIdent;
  const std::string level = ident.size() > 5 ? ident.substr(5, 16) : std::string();
  std::string text = "Verbindung ist hergestellt!\r\n\r\n";
  text += "Gerätetyp: " + Cp1252ToUtf8(DeviceTypeOf(ident)) + "\r\n";
  text += "Softwarestand: " + Cp1252ToUtf8(level) + "\r\n";
  text += "Baudrate: " + Cp1252ToUtf8(settings.BaudRate) + "\r\n";
  text += "Parität: " + link_texts::ParityWord(settings.Parity) + "\r\n";
  text += "Datenbits: 7\r\n";
  text += "COM-Port: " + Cp1252ToUtf8(settings.ComPort);
  return text;
}

inline std::string ComMenuEntry(int n, bool chosen) {
  return "COM" + std::to_string(n) + ":" + (chosen ? " <" : "");
}

}  // namespace kv::shell_texts
