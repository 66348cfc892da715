#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/comm_control.h"
#include "link/dialogue.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"

namespace kv {

// How the last query command ended, for callers that must tell success from failure (kvtool).
enum class QueryEnd {
  kNotSent,   // a field was refused (or no query ran yet)
  kAnswered,  // every exchange was acknowledged or ended by the device
  kFailed,    // an exchange was refused or failed on the port
};

// The data exchange window: queries by office code, parameter and measuring-point number, the
// collective and the cyclic query, the device's time, and the display of the measured values
// with the designations of a measuring-point table chosen through the file chooser.
class Datenaustausch final : public Window {
 public:
  // Due is the window's own port control; Dateiwahl the run's file chooser.
  Datenaustausch(CommControl& Due, Settings& settings, Clock& clock, Ui& ui, Window& Dateiwahl);

  std::string_view Name() const override { return "Datenaustausch"; }
  void Load() override;
  void Activate() override;

  // True when the text is empty, or has exactly n characters, each a digit.
  static bool CheckDigits(std::string_view text, std::size_t n);
  void DisableButtons();
  void EnableButtons();

  void Abruf_YClick();           // "Abruf Z"
  void EinzelabrufClick();       // "Abruf J"
  void SammelabrufClick();       // "Sammelabruf"
  void Zyklischer_AbrufClick();  // "Zyklischer Sammelabruf", until Abbruch
  void AbbruchClick();           // "Abruf abbrechen"
  void ZeitabrufClick();         // "Zeitabruf"
  void VerlassenClick();         // "Verlassen"
  void duemstwalClick() { LoadPointNames(); }

  void ShowValues(const Bytes& reply);
  void LoadPointNames();

  // The requests the fields give ("Z"/"J" + 18 characters + CR).
  std::string ZRequest() const;
  std::string JRequest() const;

  QueryEnd LastQueryEnd() const { return last_end_; }
  // `mewanz` as a person reads it (UTF-8, the display's characters mapped inside the entries).
  const std::string& MewanzShown() const { return mewanz_shown_; }
  // Called after each display of a reply (each pass of the cyclic query too).
  std::function<void()> ValuesShown;

  std::string Caption = "Datenaustausch mit Kelvane";
  Label Label2{" Amtskennzeichen"};
  TextBox AKZ;
  Label Label4{"Parameter"};
  TextBox Par;
  Label Label5{"Messstellennummer"};
  TextBox MST;
  Button Einzelabruf{"Abruf J"};
  Button Abruf_Y{"Abruf Z"};
  Button Sammelabruf{"Sammelabruf"};
  Button Zyklischer_Abruf{"Zyklischer Sammelabruf"};
  Button Abbruch{"Abruf abbrechen", false};
  Button Zeitabruf{"Zeitabruf"};
  Button Verlassen{"Verlassen"};
  Button duemstwal{"Messstellen- tabelle zur Darstellung wählen"};
  Label Label3{"Mst.Nr.   Par.   Mewe.  Mst.Nr.   Par.   Mewe.  Mst.Nr.   Par.   Mewe."};
  TextBox mewanz;  // the bytes as the display builds them
  Label Label1{"PC <> KV  Ausgetauschte Daten"};
  TextBox datanz;

  // Window state for the whole run.
  bool AbortRequested = false;
  Bytes PointNames;
  Bytes MesTable;

 private:
  enum class Running { kIdle, kSingle, kCyclic };

  // The three field checks in order; shows the first failure's message.
  bool CheckFields();
  // One exchange of a single query, from disabling the buttons to enabling them again.
  // How many reply frames a query collects, and what of the reply the display shows.
  enum class ReplyFrames { kOne, kMany };
  enum class Display {
    kTrafficOnly,  // the time query: its reply shows in the traffic log only
    kValues,       // every entry
    kFirstEntry,   // Abruf Z: the first entry alone
  };
  void SingleQuery(std::string_view request, ReplyFrames frames, Display display);
  ExchangeResult Exchange(std::string_view request, bool multi_frame);
  // The buttons as the running query leaves them.
  void RestoreButtons();

  Settings& settings_;
  Ui& ui_;
  Window& dateiwahl_;
  SerialPort port_;
  TrafficLog traffic_;
  Dialogue dialogue_;
  Running running_ = Running::kIdle;
  QueryEnd last_end_ = QueryEnd::kNotSent;
  std::string mewanz_shown_;
};

}  // namespace kv
