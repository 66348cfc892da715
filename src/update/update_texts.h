#pragma once
// The texts the program update and packer windows show in their message boxes and write into
// their fields (UTF-8, line breaks CR LF). Control captions stay with their controls.

#include <string>
#include <string_view>

namespace kv::update_texts {

// No device found by the connection test; it ends with an empty line. Both windows name the
// Kelvane II.
inline constexpr std::string_view kNoConnection =
    "Verbindung mit Kelvane II konnte nicht hergestellt werden.\r\n"
    "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
    "COM-Port angeschlossen und eingeschaltet ist!\r\n"
    "\r\n";
// How to put an old KV II into its programming mode.
inline constexpr std::string_view kProgrammingMode =
    "Zum Programmupdate der Kelvane II mit SW-Stand vor 3.0\r\n"
    "muss zuvor am Gerät der Programmiermodus eingestellt werden!\r\n"
    "Hierzu ist es bei gedrückten Pfeiltasten einzuschalten.";
inline constexpr std::string_view kKv1Refused =
    "Abbruch: KV 1 kann so nicht programmiert werden!\r\n"
    "Bitte wenden Sie sich an den Hersteller.";
// Another model than the KV III window's.
inline constexpr std::string_view kDeviceChanged =
    "Abbruch: Gerätewechsel während der Programmierung nicht zulässig !\r\n"
    "Bitte wenden Sie sich an den Hersteller.";
// Under a refused KV II page, after an empty line.
inline constexpr std::string_view kNotOperational =
    "Warnung: Kelvane nicht lauffähig! Bitte Werkstatt aufsuchen!";
inline constexpr std::string_view kTransferFailed =
    "Abbruch: Fehler bei der Übertragung des Programms!";
inline constexpr std::string_view kSucceeded = "Programmupdate erfolgreich abgeschlossen!";
inline constexpr std::string_view kLoading = "Programmdatei wird geladen ...";
inline constexpr std::string_view kLoaded = " O.K.!";
inline constexpr std::string_view kPagesUnit = "Seiten";

// Loading a program file.
inline std::string ProgramReadFailed(const std::string& path) {
  return "Fehler beim Lesen der Datei " + path + "!";
}
inline std::string ProgramSizeWrong(const std::string& path) {
  return "Datei " + path + " fehlerhaft!";
}
inline std::string ProgramChecksumWrong(const std::string& path) {
  return "Checksummenfehler in Datei " + path + "!";
}

// The firmware packer; the paths are the boxes' texts, without their extensions.
inline std::string PackerSourceMissing(const std::string& source) {
  return "Fehler beim Öffnen von " + source + " !";
}
inline std::string PackerSourceUnreadable(const std::string& source) {
  return "Fehler beim Lesen der Datei " + source + ".LDR !";
}
inline std::string PackerTargetUnwritable(const std::string& target) {
  return "Fehler beim Schreiben der Datei " + target + ".pr3 !";
}
inline constexpr std::string_view kPackerDone = "Vorgang erfolgeich beendet !";

// A block answered wrongly, by the number of the step that sent it.
inline std::string ProgrammingRefused(int number) {
  return "Abbruch der Programmierung(" + std::to_string(number) +
         "): KV antwortet nicht oder falsch!";
}

}  // namespace kv::update_texts
