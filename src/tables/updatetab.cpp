#include "tables/updatetab.h"

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/transfer_progress.h"
#include "tables/tables_texts.h"

namespace kv {
namespace {

struct BoxFacts {
  const char* pattern;
  std::string_view loading;
};

BoxFacts FactsOf(TableKind box) {
  switch (box) {
    case TableKind::kMes:
      return {"*.mes", tables_texts::kLoadingMes};
    case TableKind::kPar:
      return {"*.par", tables_texts::kLoadingPar};
    case TableKind::kZuo:
      break;
  }
  return {"*.zuo", tables_texts::kLoadingZuo};
}

// While the device is silent the elapsed time is brought up to date at least this often.
constexpr double kProgressRefresh = 1.0;

// One "P" block on the update line at 19200 baud, 10 bits a byte: "S", "A", the 8-byte header
// and 256 bytes, "A". The estimate before the first block is measured.
constexpr double kBlockLineTime = (1 + 1 + 8 + 256 + 1) * 10.0 / 19200.0;

}  // namespace

std::string UploadProgressText(int accepted, int total, double elapsed,
                               std::optional<double> remaining) {
  return TransferProgressText(accepted, total, std::string(tables_texts::kBlocksUnit), elapsed,
                              remaining);
}

updatetab::updatetab(CommControl& Duep, Settings& settings, Clock& clock, Ui& ui,
                     Window& Verbindungstest, Window& Dateiwahl)
    : settings_(settings),
      clock_(clock),
      ui_(ui),
      Verbindungstest_(Verbindungstest),
      Dateiwahl_(Dateiwahl),
      link_(Duep, settings, clock, pump_) {}

void updatetab::ProgressPump::Yield(double max_sleep_seconds) {
  if (window_.uploading_) {
    window_.ShowProgress();
    max_sleep_seconds = std::min(max_sleep_seconds, kProgressRefresh);
  }
  window_.ui_.Yield(max_sleep_seconds);
}

template <typename Show>
auto updatetab::InBox(Show show) {
  const bool counting = uploading_ && box_start_ < 0.0;
  if (counting) {
    box_start_ = clock_.Now();
    ShowProgress();
  }
  struct Closed {
    updatetab& window;
    bool counting;
    ~Closed() {
      if (counting) {
        window.boxes_time_ += window.clock_.Now() - window.box_start_;
        window.box_start_ = -1.0;
      }
    }
  } closed{*this, counting};
  return show();
}

void updatetab::UploadUi::Message(const std::string& text) {
  window_.InBox([&] { window_.ui_.Message(text); });
}

bool updatetab::UploadUi::Confirm(const std::string& text) {
  return window_.InBox([&] { return window_.ui_.Confirm(text); });
}

void updatetab::Load() {
  for (CheckBox* box : {&ChMes, &ChPar, &ChZuo}) {
    box->checked = false;
    box->enabled = true;
  }
  Go.text.clear();
  TabStart.enabled = false;
  TabEnd.enabled = true;
  Fortschritt.value = 0;
  Fortschritt.text.clear();
}

CheckBox& updatetab::BoxOf(TableKind box) {
  switch (box) {
    case TableKind::kMes:
      return ChMes;
    case TableKind::kPar:
      return ChPar;
    case TableKind::kZuo:
      break;
  }
  return ChZuo;
}

Bytes& updatetab::TableOf(TableKind box) {
  switch (box) {
    case TableKind::kMes:
      return MesTable;
    case TableKind::kPar:
      return ParTable;
    case TableKind::kZuo:
      break;
  }
  return ZuoTable;
}

void updatetab::LoadTableFile(TableKind box) {
  CheckBox& check = BoxOf(box);
  const BoxFacts facts = FactsOf(box);
  if (check.checked) {
    settings_.ChooserFilter = facts.pattern;
    settings_.ChooserPath.clear();
    ui_.ShowModal(Dateiwahl_);
    if (settings_.ChooserPath.empty()) {
      check.checked = false;
      Go.text.clear();
      TabStart.enabled = false;
      return;
    }
    // A copy: the chooser's field may change while the file is read.
    const std::string path = settings_.ChooserPath;
    Go.text = facts.loading;
    ui_.Pump();
    // The read error or the parser's report has been shown when this is empty.
    Bytes& table = TableOf(box);
    table = kv::LoadTableFile(TableFileName(path), box, ui_);
    if (table.empty()) {
      check.checked = false;
    }
  }
  if (check.checked) {
    Go.text += tables_texts::kLoaded;
  } else {
    Go.text.clear();
  }
  TabStart.enabled = ChMes.checked && ChPar.checked && ChZuo.checked;
}

UploadResult updatetab::UploadTables() {
  // The close box waits for the upload: a table memory half rewritten is worse than a wait.
  const Operation running(*this);
  for (bool* enabled :
       {&TabEnd.enabled, &TabStart.enabled, &ChMes.enabled, &ChPar.enabled, &ChZuo.enabled}) {
    *enabled = false;
  }
  uploading_ = true;
  upload_start_ = clock_.Now();
  upload_end_ = -1.0;
  boxes_time_ = 0.0;
  box_start_ = -1.0;
  blocks_start_ = -1.0;
  blocks_accepted_ = 0;
  ShowProgress();
  TableUploadSite site{link_,
                       settings_,
                       upload_ui_,
                       Verbindungstest_,
                       Go,
                       [this](int accepted) {
                         blocks_accepted_ = accepted;
                         ShowProgress();
                       },
                       [this] {
                         ShowProgress();
                         ui_.Pump();
                       }};
  UploadResult result;
  try {
    result = kv::UploadTables(MesTable, ParTable, ZuoTable, site);
  } catch (...) {
    StopProgress();
    EndTransfer();
    throw;
  }
  StopProgress();
  EndTransfer();
  return result;
}

void updatetab::StopProgress() {
  if (!uploading_) {
    return;
  }
  upload_end_ = TransferNow();
  uploading_ = false;
  ShowProgress();
}

double updatetab::TransferNow() const {
  if (upload_end_ >= 0.0) {
    return upload_end_;
  }
  return (box_start_ >= 0.0 ? box_start_ : clock_.Now()) - boxes_time_;
}

void updatetab::ShowProgress() {
  const double now = TransferNow();
  // The rate is measured from the first accepted block on; until a second one is in, the line
  // time of a block stands in for it.
  if (blocks_accepted_ > 0 && blocks_start_ < 0.0) {
    blocks_start_ = now;
  }
  const int left = kTableBlocks - blocks_accepted_;
  double per_block = kBlockLineTime;
  if (blocks_accepted_ > 1) {
    per_block = (now - blocks_start_) / (blocks_accepted_ - 1);
  }
  Fortschritt.maximum = kTableBlocks;
  Fortschritt.value = blocks_accepted_;
  // The time still to go is measured from the blocks alone: the connection test and the
  // switch-over before them say nothing about the pace of the line.
  Fortschritt.text = UploadProgressText(
      blocks_accepted_, kTableBlocks, now - upload_start_,
      uploading_ && box_start_ < 0.0 ? std::optional<double>(left * per_block) : std::nullopt);
  if (on_progress) {
    on_progress();
  }
}

void updatetab::EndTransfer() {
  for (bool* enabled :
       {&TabEnd.enabled, &TabStart.enabled, &ChMes.enabled, &ChPar.enabled, &ChZuo.enabled}) {
    *enabled = true;
  }
  try {
    link_.ClosePort();
  } catch (const PortError&) {
    // Nothing more can be done for a port that fails to close.
  }
}

}  // namespace kv
