#include "tables/table_upload.h"

#include <string_view>

#include "base/errors.h"
#include "base/timeouts.h"
#include "tables/table_image.h"

namespace kv {
namespace {

// A port that fails even to close has nothing left to lose.
void ClosePortQuietly(UpdateLink& link) {
  try {
    link.ClosePort();
  } catch (const PortError&) {
  }
}

// Lets a new mark in Go show at once.
void ShowGo(TableUploadSite& site) {
  if (site.go_changed) {
    site.go_changed();
  } else {
    site.ui.Pump();
  }
}

Bytes Block(UpdateLink& link, char letter, double timeout) {
  return link.SendBlock(letter, 0, {}, timeout);
}

// What the procedure has done by the time it ends, apart from its messages.
UploadResult Ended(UploadOutcome outcome, std::optional<TableLayout> layout = std::nullopt,
                   int accepted = 0) {
  return UploadResult{outcome, layout, accepted};
}

// Steps from the probe to the layout choice, in which every port failure ends the upload with
// the transfer message. Gives the chosen layout, or an outcome that ends the upload.
struct Reached {
  TableLayout layout = TableLayout::kText;
  bool ended = false;
  UploadOutcome outcome = UploadOutcome::kDone;
};

Reached ReachUpdateLine(TableUploadSite& site) {
  UpdateLink& link = site.link;
  Ui& ui = site.ui;
  const bool listening = link.ProbeUpdateMode([&] {
    site.Go.text = ">";
    ShowGo(site);
  });
  if (!listening) {
    // ProbeUpdateMode has closed the port; the connection test uses its own.
    ui.ShowModal(site.Verbindungstest);
    if (!site.settings.Connected) {
      ui.Message(upload_text::kNotConnected);
      return {TableLayout::kText, true, UploadOutcome::kNotConnected};
    }
    if (site.settings.DeviceIdent.substr(0, 3) != "KV ") {
      ui.Message(upload_text::kOldDevice);
      return {TableLayout::kText, true, UploadOutcome::kOldDevice};
    }
    const bool switched = link.RequestUpdateMode([&](SwitchStage stage) {
      site.Go.text = stage == SwitchStage::kUpdateLineOpen ? ">" : site.Go.text + ">";
      ShowGo(site);
    });
    if (!switched) {
      ui.Message(upload_text::kNoSwitchOver);
      ui.Message(upload_text::kNoSwitchOverHint);
      link.ClosePort();
      return {TableLayout::kText, true, UploadOutcome::kNoSwitchOver};
    }
    site.Go.text += ">";
    ShowGo(site);
    const Bytes check = Block(link, 'W', timeouts::kBlockReply);
    if (check != "N" && check != "A") {
      ui.Message(upload_text::kCheckRefused);
      link.ClosePort();
      return {TableLayout::kText, true, UploadOutcome::kCheckRefused};
    }
  }
  if (Block(link, 'a', timeouts::kBlockReply) == "A" ||
      Block(link, 'b', timeouts::kBlockReply) == "A") {
    return {TableLayout::kText};
  }
  if (Block(link, 'c', timeouts::kBlockReply) == "A") {
    return {TableLayout::kKv3};
  }
  ui.Message(upload_text::kOldDevice);
  link.ClosePort();
  return {TableLayout::kText, true, UploadOutcome::kOldDevice};
}

// The blocks after the layout choice; port failures show as empty replies here.
UploadResult SendImage(TableUploadSite& site, TableLayout layout, const Bytes& image) {
  UpdateLink& link = site.link;
  Ui& ui = site.ui;
  const auto refuse = [&](const char* message, UploadOutcome outcome, int accepted) {
    ui.Message(message);
    ClosePortQuietly(link);
    return Ended(outcome, layout, accepted);
  };
  if (Block(link, '2', timeouts::kEraseReply) != "A") {
    return refuse(upload_text::kTransferRefused, UploadOutcome::kTransferRefused, 0);
  }
  const std::uint16_t base = layout == TableLayout::kKv3 ? kKv3LayoutAddress : kTextLayoutAddress;
  const std::string_view bytes(image);
  for (int k = 0; k < kTableBlocks; ++k) {
    if (k % 2 == 0) {
      site.Go.text += ">";
      ShowGo(site);
    }
    const auto offset = static_cast<std::size_t>(k) * kTableBlockSize;
    const auto address = static_cast<std::uint16_t>(base + offset);
    if (link.SendBlock('P', address, bytes.substr(offset, kTableBlockSize),
                       timeouts::kTablePageReply) != "A") {
      return refuse(upload_text::kBlockRefused, UploadOutcome::kBlockRefused, k);
    }
    if (site.block_accepted) {
      site.block_accepted(k + 1);
    }
  }
  if (Block(link, 'W', timeouts::kBlockReply) != "A") {
    return refuse(upload_text::kChecksumRefused, UploadOutcome::kChecksumRefused, kTableBlocks);
  }
  // The device has its tables; what it says to these no longer matters.
  Block(link, 'L', timeouts::kLoadReply);
  Block(link, 'X', timeouts::kBlockReply);
  ClosePortQuietly(link);
  ui.Message(upload_text::kDone);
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

  Reached reached;
  try {
    reached = ReachUpdateLine(site);
  } catch (const PortError&) {
    ClosePortQuietly(site.link);
    ui.Message(upload_text::kPortFailure);
    return Ended(UploadOutcome::kPortFailure);
  }
  if (reached.ended) {
    ClosePortQuietly(site.link);
    return Ended(reached.outcome);
  }
  // The device may want the one image that could not be built: then nothing is sent.
  const Bytes* image = ImageForLayout(prepared, reached.layout, ui);
  if (image == nullptr) {
    ClosePortQuietly(site.link);
    return Ended(UploadOutcome::kKv3ImageRefused, reached.layout);
  }
  site.Go.text += ">";
  ShowGo(site);
  return SendImage(site, reached.layout, *image);
}

}  // namespace kv
