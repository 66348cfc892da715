#include "tables/table_upload.h"

#include <string_view>
#include <utility>

#include "base/timeouts.h"
#include "link/link_texts.h"
#include "link/update_session.h"
#include "tables/table_image.h"
#include "tables/tables_texts.h"

namespace kv {
namespace {

// Lets a new mark in Go show at once.
void ShowGo(TableUploadSite& site) {
  if (site.go_changed) {
    site.go_changed();
  } else {
    site.ui.Pump();
  }
}

void AddMark(TableUploadSite& site) {
  site.Go.text += ">";
  ShowGo(site);
}

Bytes Block(UpdateLink& link, char letter, double timeout) {
  return link.SendBlock(letter, 0, {}, timeout);
}

// What the procedure has done by the time it ends, apart from its messages.
UploadResult Ended(UploadOutcome outcome, std::optional<TableLayout> layout = std::nullopt,
                   int accepted = 0) {
  return UploadResult{outcome, layout, accepted};
}

// The device on the update line with the layout it chose, or the outcome that ended the upload
// (its messages shown, the port still to be closed).
struct Reached {
  TableLayout layout = TableLayout::kText;
  std::optional<UploadOutcome> ended;
};

// The table upload's update session: the probe first, keeping its port; any Kelvane with an
// identity goes on. Go shows ">" once a port is open on the update line, then one more mark for
// the answer to the switch-over.
constexpr UpdateSessionPlan kTableSession{UpdateLineProbe::kFirst, PortOnceReached::kAsLeft,
                                          std::nullopt};

Reached ReachUpdateLine(TableUploadSite& site) {
  UpdateLink& link = site.link;
  Ui& ui = site.ui;
  UpdateSession session{link, site.settings, ui, site.Verbindungstest, [&](SessionMark mark) {
                          if (mark == SessionMark::kAnswerTaken) {
                            site.Go.text += ">";
                          } else {
                            site.Go.text = ">";
                          }
                          ShowGo(site);
                        }};
  const UpdateLineReached line = ReachUpdateLine(session, kTableSession);
  switch (line.end) {
    case SessionEnd::kReached:
      break;
    case SessionEnd::kPortFailure:
      ui.Message(std::string(tables_texts::kPortFailure));
      return {TableLayout::kText, UploadOutcome::kPortFailure};
    case SessionEnd::kNotConnected:
      ui.Message(std::string(link_texts::kNotConnected));
      return {TableLayout::kText, UploadOutcome::kNotConnected};
    case SessionEnd::kModelRefused:
      ui.Message(std::string(tables_texts::kOldDevice));
      return {TableLayout::kText, UploadOutcome::kOldDevice};
    case SessionEnd::kNoAcknowledge:
      ui.Message(std::string(tables_texts::kNoSwitchOver));
      ui.Message(std::string(tables_texts::kNoSwitchOverHint));
      return {TableLayout::kText, UploadOutcome::kNoSwitchOver};
  }
  // Up to the layout choice a failing port has its own message, at once.
  const auto port_failed = [&]() -> Reached {
    ui.Message(std::string(tables_texts::kPortFailure));
    return {TableLayout::kText, UploadOutcome::kPortFailure};
  };
  if (line.by == ReachedBy::kSwitchOver) {
    AddMark(site);
    const Bytes check = Block(link, 'W', timeouts::kBlockReply);
    if (link.PortFailed()) {
      return port_failed();
    }
    if (check != "N" && check != "A") {
      ui.Message(std::string(tables_texts::kCheckRefused));
      return {TableLayout::kText, UploadOutcome::kCheckRefused};
    }
  }
  const std::pair<char, TableLayout> choices[] = {
      {'a', TableLayout::kText}, {'b', TableLayout::kText}, {'c', TableLayout::kKv3}};
  for (const auto& [letter, layout] : choices) {
    const bool accepted = Block(link, letter, timeouts::kBlockReply) == "A";
    if (link.PortFailed()) {
      return port_failed();
    }
    if (accepted) {
      return {layout, std::nullopt};
    }
  }
  ui.Message(std::string(tables_texts::kOldDevice));
  return {TableLayout::kText, UploadOutcome::kOldDevice};
}

// The blocks after the layout choice; port failures show as empty replies here.
UploadResult SendImage(TableUploadSite& site, TableLayout layout, const Bytes& image) {
  UpdateLink& link = site.link;
  Ui& ui = site.ui;
  const auto refuse = [&](std::string_view message, UploadOutcome outcome, int accepted) {
    ui.Message(std::string(message));
    link.CloseQuietly();
    return Ended(outcome, layout, accepted);
  };
  if (Block(link, '2', timeouts::kEraseReply) != "A") {
    return refuse(tables_texts::kTransferRefused, UploadOutcome::kTransferRefused, 0);
  }
  const std::uint16_t base = layout == TableLayout::kKv3 ? kKv3LayoutAddress : kTextLayoutAddress;
  const std::string_view bytes(image);
  for (int k = 0; k < kTableBlocks; ++k) {
    if (k % 2 == 0) {
      AddMark(site);
    }
    const auto offset = static_cast<std::size_t>(k) * kTableBlockSize;
    const auto address = static_cast<std::uint16_t>(base + offset);
    if (link.SendBlock('P', address, bytes.substr(offset, kTableBlockSize),
                       timeouts::kTablePageReply) != "A") {
      return refuse(tables_texts::kBlockRefused, UploadOutcome::kBlockRefused, k);
    }
    if (site.block_accepted) {
      site.block_accepted(k + 1);
    }
  }
  if (Block(link, 'W', timeouts::kBlockReply) != "A") {
    return refuse(tables_texts::kChecksumRefused, UploadOutcome::kChecksumRefused, kTableBlocks);
  }
  // The device has its tables; what it says to these no longer matters.
  Block(link, 'L', timeouts::kLoadReply);
  Block(link, 'X', timeouts::kBlockReply);
  link.CloseQuietly();
  ui.Message(std::string(tables_texts::kDone));
  site.Go.text.clear();
  return Ended(UploadOutcome::kDone, layout, kTableBlocks);
}

}  // namespace

UploadResult UploadTables(const Bytes& mes_table, const Bytes& par_table, const Bytes& zuo_table,
                          TableUploadSite& site) {
  Ui& ui = site.ui;
  const TablePreparation prepared = PrepareTables(mes_table, par_table, zuo_table, ui);
  if (!prepared.ready) {
    return Ended(UploadOutcome::kTablesRefused);
  }

  const Reached reached = ReachUpdateLine(site);
  if (reached.ended) {
    site.link.CloseQuietly();
    return Ended(*reached.ended);
  }
  // The device may want the one image that could not be built: then nothing is sent.
  const Bytes* image = ImageForLayout(prepared, reached.layout, ui);
  if (image == nullptr) {
    site.link.CloseQuietly();
    return Ended(UploadOutcome::kKv3ImageRefused, reached.layout);
  }
  AddMark(site);
  return SendImage(site, reached.layout, *image);
}

}  // namespace kv
