/*
 * Supplies the German wording as constants where the text is fixed and as small functions where a
 * path, number or reason has to be inserted. The constants are views of string literals and stay
 * valid for the whole run. Code that needs a std::string, such as a call to Ui::Message, has to
 * convert them explicitly. The functions insert their arguments unchanged, so these must already
 * be UTF-8.
 */
#pragma once
// The texts the table update window and its procedures show in message boxes and write into
// its fields (UTF-8, line breaks CR LF). Control captions stay with their controls; the table
// readers' line reports are built from the grammars' field rules (table_reader.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::tables_texts {

// Loading a table file into the window.
inline constexpr std::string_view kLoadingMes = "Messstellentabelle wird geladen ...";
inline constexpr std::string_view kLoadingPar = "Parameterliste wird geladen ...";
inline constexpr std::string_view kLoadingZuo = "Zuordnungstabelle wird geladen ...";
// Begins with a space because updatetab::LoadTableFile appends it to the loading text still
// standing in Go: "Parameterliste wird geladen ... O.K.!".
inline constexpr std::string_view kLoaded = " O.K.!";
inline std::string TableReadFailed(const std::string& shown_path) {
  return "Fehler beim Lesen der Datei: " + shown_path + "!";
}
// The unit of the upload's progress bar.
inline constexpr std::string_view kBlocksUnit = "Blöcken";

// Linking the tables.
inline constexpr std::string_view kZuoEmptyBeforeCheck = "Abbruch(1): Zuordnungstabelle leer!";
inline constexpr std::string_view kParEmpty = "Abbruch(2): Parameterliste leer!";
// Words as in (1); the number in brackets is all that tells the two aborts apart, so it must stay
// unique within this group.
inline constexpr std::string_view kZuoEmpty = "Abbruch(3): Zuordnungstabelle leer!";
inline constexpr std::string_view kMesEmptyAtStart = "Abbruch(4): Messstellentabelle leer!";
inline constexpr std::string_view kMesEmpty = "Abbruch(5): Messstellentabelle leer!";
inline constexpr std::string_view kMesFaultyRecord = "Abbruch(6): Messstellentabelle fehlerhaft!";
// Differs from (6) in its number alone, as (5) does from (4).
inline constexpr std::string_view kMesFaulty = "Abbruch(7): Messstellentabelle fehlerhaft!";
inline constexpr std::string_view kParLinkFailure =
    "Fehler bei der Verknüpfung der Parameter- mit der Zuordnungstabelle";
inline constexpr std::string_view kMesLinkFailure =
    "Fehler bei der Verknüpfung der Messstellen- mit der Zuordnungstabelle";
// The number comes as text, so leading zeros survive: "0012" is shown as 0012, the way it stands
// in the table file.
inline std::string ParameterUndefined(const std::string& group) {
  return "Abbruch: Die Parameternummer " + group +
         " wird in der Zuordnungstabelle verwendet, ist in der Parameterliste aber nicht "
         "definiert!";
}
inline std::string AssignmentFaulty(const std::string& number) {
  return "Warnung: Fehler in der Zuordnung zur Messstellennummer " + number;
}
// Says that no assignment was found, whereas AssignmentFaulty reports one that is wrong. Both
// begin with "Warnung", not "Abbruch".
inline std::string AssignmentMissing(const std::string& number) {
  return "Warnung: Zur Messstellennummer " + number + " wurde keine Zuordnung gefunden!";
}

// Building the images.
inline std::string TooManyPoints(std::size_t points, std::size_t most) {
  return "Abbruch: Die Messstellentabelle enthält " + std::to_string(points) +
         " Messstellen, eine Kelvane kann höchstens " + std::to_string(most) + " aufnehmen!";
}
// The reason goes on a line of its own below the fixed sentence; an empty reason would leave a
// bare line break at the end.
inline std::string Kv3Refused(const std::string& why) {
  return "Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n" + why;
}
inline constexpr std::string_view kKv3Overflow = "Abbruch: Überlauffehler der Tabellen KV3!";
inline constexpr std::string_view kOverflow = "Abbruch: Überlauffehler der Tabellen!";

// The upload.
inline constexpr std::string_view kDone = "Tabellenupdate erfolgreich abgeschlossen!";
inline constexpr std::string_view kPortFailure =
    "Abbruch: Fehler bei der Übertragung der Tabellen!";
inline constexpr std::string_view kOldDevice =
    "Abbruch: Geräte mit SW-Stand vor 3.0 können so nicht programmiert werden!\r\n"
    "Bitte wenden Sie sich an den Hersteller.";
// The upload counts its aborts afresh from 1; "der Programmierung" keeps them distinct from the
// numbered aborts of the linking above.
inline constexpr std::string_view kNoSwitchOver =
    "Abbruch der Programmierung(1): KV antwortet nicht oder falsch!";
inline constexpr std::string_view kNoSwitchOverHint =
    "Hinweis: Kelvanen mit einem SW-Stand vor 3.0\r\n"
    "können mit diesem Programm keine neue Messstellentabelle\r\n"
    "erhalten!";
inline constexpr std::string_view kCheckRefused =
    "Abbruch der Programmierung(2): KV antwortet nicht oder falsch!";
inline constexpr std::string_view kTransferRefused =
    "Abbruch der Programmierung(3): KV antwortet nicht oder falsch!";
// Texts (1) to (4) share their wording, so the number is what shows which step the device failed
// to answer properly.
inline constexpr std::string_view kBlockRefused =
    "Abbruch der Programmierung(4): KV antwortet nicht oder falsch!";
inline constexpr std::string_view kChecksumRefused =
    "Abbruch der Programmierung(5): Checksummenfehler!";

}  // namespace kv::tables_texts
