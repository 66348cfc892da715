#include "exchange/datenaustausch.h"

#include "base/errors.h"
#include "base/number_text.h"
#include "base/timeouts.h"
#include "exchange/exchange_texts.h"
#include "exchange/measured_values.h"
#include "tables/mes_table.h"
#include "tables/table_reader.h"
#include "tables/tables_texts.h"

namespace kv {
namespace {

// Marks which query runs for as long as it runs, whatever way it ends.
template <class T>
class Scoped {
 public:
  Scoped(T& slot, T value) : slot_(slot), old_(slot) { slot_ = value; }
  ~Scoped() { slot_ = old_; }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  T& slot_;
  T old_;
};

std::string FieldOr(const TextBox& box, std::string_view suffix, std::size_t blanks) {
  return box.text.empty() ? std::string(blanks, ' ') : box.text + std::string(suffix);
}

}  // namespace

Datenaustausch::Datenaustausch(CommControl& Due, Settings& settings, Clock& clock, Ui& ui,
                               Window& Dateiwahl)
    : settings_(settings),
      ui_(ui),
      dateiwahl_(Dateiwahl),
      port_(Due, settings, clock, ui),
      traffic_(datanz, ui),
      dialogue_(port_, traffic_, ui, DialogueOptions{Peer::kKelvane, false}) {}

void Datenaustausch::Load() {
  if (running_ != Running::kIdle) {
    return;
  }
  // Each showing starts as the design has it: no field, value or line of an earlier showing
  // passes for a live one. Only AbortRequested, the receive buffer and the point data last.
  for (TextBox* box : {&AKZ, &Par, &MST, &mewanz}) {
    *box = TextBox{};
  }
  mewanz_shown_.clear();
  traffic_.Clear();
  duemstwal.enabled = true;
  EnableButtons();
}

void Datenaustausch::Activate() {
  AKZ.has_focus = true;
}

bool Datenaustausch::CheckDigits(std::string_view text, std::size_t n) {
  if (text.empty()) {
    return true;
  }
  return IsDigitField(text, n);
}

void Datenaustausch::DisableButtons() {
  for (Button* b : {&Zeitabruf, &Sammelabruf, &Verlassen, &Abruf_Y, &Zyklischer_Abruf, &Einzelabruf,
                    &Abbruch}) {
    b->enabled = false;
  }
}

void Datenaustausch::EnableButtons() {
  for (Button* b :
       {&Zeitabruf, &Sammelabruf, &Verlassen, &Abruf_Y, &Zyklischer_Abruf, &Einzelabruf}) {
    b->enabled = true;
  }
  Abbruch.enabled = false;
  AKZ.has_focus = true;
}

void Datenaustausch::RestoreButtons() {
  switch (running_) {
    case Running::kIdle:
      EnableButtons();
      break;
    case Running::kSingle:
      DisableButtons();
      break;
    case Running::kCyclic:
      DisableButtons();
      Abbruch.enabled = true;
      break;
  }
}

bool Datenaustausch::CheckFields() {
  if (!CheckDigits(AKZ.text, 3)) {
    ui_.Message(std::string(exchange_texts::kAkzWrong));
    return false;
  }
  if (!CheckDigits(Par.text, 4)) {
    ui_.Message(std::string(exchange_texts::kParWrong));
    return false;
  }
  if (!CheckDigits(MST.text, 8)) {
    ui_.Message(std::string(exchange_texts::kMstWrong));
    return false;
  }
  return true;
}

std::string Datenaustausch::ZRequest() const {
  return "Z" + FieldOr(AKZ, " ", 4) + MST.text + ": " + Par.text + kCR;
}

std::string Datenaustausch::JRequest() const {
  return "J" + FieldOr(AKZ, " ", 4) + FieldOr(MST, ": ", 10) + FieldOr(Par, "", 4) + kCR;
}

ExchangeResult Datenaustausch::Exchange(std::string_view request, bool multi_frame) {
  ExchangeResult result = dialogue_.Exchange(request, multi_frame);
  if (result.outcome == ExchangeOutcome::kRefused ||
      result.outcome == ExchangeOutcome::kPortError) {
    last_end_ = QueryEnd::kFailed;
  }
  return result;
}

void Datenaustausch::SingleQuery(std::string_view request, ReplyFrames frames, Display display) {
  const Operation running(*this);
  const Scoped<Running> single(running_, Running::kSingle);
  last_end_ = QueryEnd::kAnswered;
  DisableButtons();
  traffic_.Clear();
  const ExchangeResult result = Exchange(request, frames == ReplyFrames::kMany);
  if (display != Display::kTrafficOnly) {
    // Abruf Z hands the display the skipped first character and one entry.
    ShowValues(display == Display::kFirstEntry ? result.data.substr(0, 24) + kCR : result.data);
    if (ValuesShown) {
      ValuesShown();
    }
  }
  EnableButtons();
}

void Datenaustausch::Abruf_YClick() {
  last_end_ = QueryEnd::kNotSent;
  if (MST.text.empty() || Par.text.empty()) {
    ui_.Message(std::string(exchange_texts::kZFieldsMissing));
    return;
  }
  if (!CheckFields()) {
    return;
  }
  if (!AKZ.text.empty()) {
    ui_.Message(std::string(exchange_texts::kAkzNotice));
  }
  SingleQuery(ZRequest(), ReplyFrames::kOne, Display::kFirstEntry);
}

void Datenaustausch::EinzelabrufClick() {
  last_end_ = QueryEnd::kNotSent;
  if (AKZ.text.empty() && Par.text.empty() && MST.text.empty()) {
    ui_.Message(std::string(exchange_texts::kJFieldsMissing));
    return;
  }
  if (!CheckFields()) {
    return;
  }
  if (!AKZ.text.empty() && !MST.text.empty()) {
    ui_.Message(std::string(exchange_texts::kAkzNotice));
  }
  // Without a point or without a parameter, the device answers in several frames.
  const bool several = MST.text.empty() || Par.text.empty();
  SingleQuery(JRequest(), several ? ReplyFrames::kMany : ReplyFrames::kOne, Display::kValues);
}

void Datenaustausch::SammelabrufClick() {
  SingleQuery("P", ReplyFrames::kMany, Display::kValues);
}

void Datenaustausch::ZeitabrufClick() {
  // The time shows in the traffic log only.
  SingleQuery("T", ReplyFrames::kOne, Display::kTrafficOnly);
}

void Datenaustausch::Zyklischer_AbrufClick() {
  const Operation running(*this);
  const Scoped<Running> cyclic(running_, Running::kCyclic);
  last_end_ = QueryEnd::kAnswered;
  DisableButtons();
  Abbruch.enabled = true;
  AbortRequested = false;
  while (!AbortRequested) {
    traffic_.Clear();
    // An abort pressed during the exchange is seen when it has returned.
    const ExchangeResult result = Exchange("P", true);
    ShowValues(result.data);
    if (ValuesShown) {
      ValuesShown();
    }
    // From the end of one display to the start of the next query; Abbruch ends it at once.
    port_.Pause(timeouts::kCyclicPause, &AbortRequested);
  }
  EnableButtons();
}

void Datenaustausch::AbbruchClick() {
  AbortRequested = true;
}

void Datenaustausch::VerlassenClick() {
  // The window is left all the same; the port is closed by its control either way.
  port_.CloseQuietly();
  Close();
}

void Datenaustausch::ShowValues(const Bytes& reply) {
  const std::vector<Bytes> entries = ValueEntries(reply, PointNames);
  mewanz.text = JoinValueEntries(entries);
  mewanz.caret = 0;
  mewanz_shown_ = DisplayValueEntries(entries);
}

void Datenaustausch::LoadPointNames() {
  settings_.ChooserFilter = "*.mes";
  settings_.ChooserPath.clear();
  ui_.ShowModal(dateiwahl_);
  const std::string path = settings_.ChooserPath;
  if (path.empty()) {
    return;
  }
  DisableButtons();
  datanz.text = std::string(exchange_texts::kLoading);
  ui_.Pump();
  Bytes text;
  try {
    text = LoadTableText(path);
  } catch (const FileError&) {
    ui_.Message(tables_texts::TableReadFailed(path));
    RestoreButtons();
    return;
  }
  MesTable = ParseMesTable(text, ui_);
  PointNames = PointNamesOf(MesTable);
  traffic_.Clear();
  // A table chosen during a query leaves the buttons as that query needs them.
  RestoreButtons();
}

}  // namespace kv
