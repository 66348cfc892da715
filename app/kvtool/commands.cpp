/*
 * Holds the table that drives kvtool: the parser, the empty file name check and the help texts all
 * read its rows, so a change to a row changes them together. The name is matched exactly, and the
 * first match wins. An option with a value name demands a value, one without refuses it, and the
 * mark `true` makes an empty value wrong use. A newline in the usage text starts an alternative,
 * as in the modem row, while the summary is wrapped again by the help. The file names match the
 * positionals by place, so trace, whose first positional is the word "show", lists none.
 */
#include "kvtool/commands.h"

namespace kv {
namespace {

// One row per command, in the order the help lists them.
const std::vector<ToolCommand> kCommands = {
    {"probe",
     "probe",
     "Verbindungstest: sucht Baudrate und Parität, zeigt Gerätetyp und Softwarestand und "
     "speichert die gefundene Leitung in KV.CFG; --json gibt Port, Gerätetyp, Softwarestand, "
     "Baudrate und Parität als ein JSON-Objekt aus.",
     {{"json"}},
     {},
     &RunProbe},
    {"ports",
     "ports [--json]",
     "Zeigt die seriellen Schnittstellen des Systems (Gerätepfad, Beschreibung, Hersteller, "
     "Seriennummer, USB-Kennung, fester Name unter /dev/serial/by-id) und dann, welches Gerät "
     "COM1 bis COM4 öffnen (nach KVPORTS.CFG oder Vorgabe), \"nicht vorhanden\", wenn es das "
     "Gerät nicht gibt; --json gibt je Schnittstelle und je COM-Port ein JSON-Objekt aus.",
     {{"json"}},
     {},
     &RunPorts},
    {"query",
     "query Z|J|P|T [--akz N] [--par N] [--mst N] [--mes DATEI] [--cycles N] [--log] [--json]",
     "Datenaustausch: Abruf Z, Abruf J, Sammelabruf oder Zeitabruf auf der Leitung aus KV.CFG; "
     "gibt die Messwerte aus wie das Fenster (--mes setzt die Messstellenbezeichnungen einer "
     "Messstellentabelle ein), --cycles N ist der zyklische Sammelabruf mit N Abrufen, --log "
     "zeigt die ausgetauschten Daten; --json gibt je angezeigte Zeile ein JSON-Objekt mit "
     "ihren Einträgen aus.",
     {{"akz", "N"},
      {"par", "N"},
      {"mst", "N"},
      {"mes", "DATEI", true},
      {"cycles", "N"},
      {"log"},
      {"json"}},
     {},
     &RunQuery},
    {"check",
     "check DATEI [--out TABELLE]",
     "Prüft eine Tabellendatei (*.mes, *.par, *.zuo) wie beim Laden und meldet den ersten "
     "Fehler; --out schreibt das Tabellenabbild.",
     {{"out", "TABELLE", true}},
     {"DATEI"},
     &RunCheck},
    {"image",
     "image MES PAR ZUO --layout text|kv3 --out ABBILD [--linked VERKNUEPFT]",
     "Prüft und verknüpft die drei Tabellen und schreibt das 16384-Byte-Tabellenabbild im "
     "Text- oder KV3-Format; --linked schreibt die verknüpfte Messstellentabelle.",
     {{"layout", "text|kv3"}, {"out", "ABBILD", true}, {"linked", "VERKNUEPFT", true}},
     {"MES", "PAR", "ZUO"},
     &RunImage},
    {"upload-tables",
     "upload-tables MES PAR ZUO [--quiet]",
     "Tabellenupdate wie im Fenster \"Update Tabellen\": lädt und prüft die drei Tabellen, "
     "verknüpft sie, sucht die Kelvane (auf der Update-Leitung, sonst mit Verbindungstest und "
     "Umschaltung) und überträgt das Tabellenabbild in dem Format, das das Gerät wählt; der "
     "Fortschritt steht auf der Fehlerausgabe (auf einem Terminal in einer Zeile, die "
     "mitläuft; --quiet lässt ihn weg, Meldungen bleiben), Erfolg nur bei \"Tabellenupdate "
     "erfolgreich abgeschlossen!\".",
     {{"quiet"}},
     {"MES", "PAR", "ZUO"},
     &RunUploadTables},
    {"program",
     "program DATEI [--out ABBILD]",
     "Lädt eine Programmdatei (*.pro für KV II, *.pr3 für KV III) mit allen Prüfungen wie das "
     "Update-Fenster; --out schreibt das entschlüsselte Programmabbild (bei KV II mit "
     "Programm-Checksumme).",
     {{"out", "ABBILD", true}},
     {"DATEI"},
     &RunProgram},
    {"pack",
     "pack QUELLE ZIEL [--seed N]",
     "Verpackt die KV3-Firmware QUELLE.LDR (Intel HEX) in die Programmdatei ZIEL.pr3; --seed "
     "macht die Füllbytes wiederholbar.",
     {{"seed", "N"}},
     {"QUELLE", "ZIEL"},
     &RunPack},
    {"update-program",
     "update-program DATEI [--yes] [--quiet]",
     "Programmupdate wie im Menü: Hinweis (mit --yes bestätigt), Verbindungstest, dann das "
     "Fenster für KV II (*.pro) oder KV III (*.pr3) nach dem gefundenen Gerät, gleich welche "
     "Endung die Datei hat; der Fortschritt steht auf der Fehlerausgabe wie bei "
     "upload-tables.",
     {{"quiet"}},
     {"DATEI"},
     &RunUpdateProgram},
    {"power",
     "power [--count N] [--preset L] [--json]",
     "Stromversorgungsmonitor KV III: fragt N-mal (Vorgabe 10), einmal in der Sekunde, den "
     "Status ab, gibt je Abfrage die sechs Anzeigetexte (Akkuladung, Akkuspannung, "
     "Netzteilspannung, Akkukapazitaet, Temperatur, Ladebetrieb; durch Tabulatoren getrennt) "
     "in einer Zeile aus und schreibt PowerManagementLog.txt wie das Fenster; --preset L "
     "sendet L wie \"Akkuladung simulieren\" mit der ersten Abfrage. Ohne eigenen "
     "Verbindungstest, auf der Leitung aus KV.CFG (kvtool probe findet und speichert sie); "
     "--json gibt je Abfrage ein JSON-Objekt mit den sechs Werten als Zahlen mit Einheit und "
     "dem Ladebetrieb als Code und Text aus.",
     {{"count", "N"}, {"preset", "L"}, {"json"}},
     {},
     &RunPower},
    {"modem",
     "modem clock --akz N --date N --time N\n"
     "modem value --mst N --par N [--bew C] --mew TEXT\n"
     "modem dtr",
     "Modem-Test wie im Fenster Modem-RLX: clock sendet AKZ/Datum/Uhrzeit, value den Messwert "
     "(mit denselben Prüfungen und Meldungen), dtr gibt den DTR-Impuls und zeigt, was das Modem "
     "dann sendet. Der Datenverkehr steht auf der Standardausgabe; Erfolg nur, wenn das Modem "
     "mit \"A\" angenommen (bei dtr: etwas gesendet) hat. Leitung aus KV.CFG.",
     {{"akz", "N"},
      {"date", "N"},
      {"time", "N"},
      {"mst", "N"},
      {"par", "N"},
      {"bew", "C"},
      {"mew", "TEXT"}},
     {},
     &RunModem},
    {"trace",
     "trace show DATEI [--summary]",
     "Zeigt eine Aufzeichnung von --trace: je Ereignis eine Zeile mit Zeit, Abstand zum "
     "vorigen, Richtung (PC -> KV, PC <- KV), den Bytes hexadezimal und als Zeichen (CR als "
     "<CR>); --summary gibt die Bytes je Richtung und Leitungseinstellung, die Zeit auf der "
     "Update-Leitung gegen ihre Leitungszeit und die fünf längsten Wartezeiten auf eine "
     "Antwort.",
     {{"summary"}},
     {},
     &RunTrace},
    {"help",
     "help [BEFEHL]",
     "Zeigt die Hilfe eines Befehls, ohne BEFEHL die Übersicht (wie kvtool --help).",
     {},
     {},
     &RunHelp},
};

}  // namespace

// Hands out the table itself, not a copy. The table is const and lives until the program ends, so
// the ToolCommand pointers that FindCommand takes from it stay valid. It is filled during static
// initialisation, so no initialiser in another source file may rely on it; calls from main onwards
// find it complete.
const std::vector<ToolCommand>& ToolCommands() {
  return kCommands;
}

}  // namespace kv
