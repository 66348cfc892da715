#pragma once
// The table upload: links the three loaded tables, builds both device table images, brings the
// Kelvane onto the update line (at once when it already listens there, otherwise after the
// connection test and the switch-over), lets the device choose its layout, rewrites its
// 16384-byte table memory in 64 blocks and has it test the checksum. Every outcome is shown in
// a message box and returned as a value.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/controls.h"
#include "base/settings.h"
#include "base/ui.h"
#include "link/update_link.h"
#include "tables/table_update.h"

namespace kv {

// Where the device takes each layout.
inline constexpr std::uint16_t kTextLayoutAddress = 0x8000;
inline constexpr std::uint16_t kKv3LayoutAddress = 0x0000;
inline constexpr int kTableBlocks = 64;
inline constexpr std::size_t kTableBlockSize = 256;

enum class UploadOutcome {
  kDone,             // "Tabellenupdate erfolgreich abgeschlossen!"
  kTablesRefused,    // linking or building the images failed; their messages were shown
  kPortFailure,      // the port failed before the blocks
  kNotConnected,     // the connection test found no device
  kOldDevice,        // no identity, or none of the layouts accepted
  kNoSwitchOver,     // no acknowledgement of the switch-over
  kCheckRefused,     // neither "A" nor "N" to the "W" after the switch-over
  kKv3ImageRefused,  // the device wants the KV3 layout, which could not be built
  kTransferRefused,  // "2" not accepted
  kBlockRefused,     // a "P" block not accepted
  kChecksumRefused,  // the "W" after the blocks not accepted
};

struct UploadResult {
  UploadOutcome outcome = UploadOutcome::kTablesRefused;
  std::optional<TableLayout> layout;  // the device's choice, once it has made one
  int blocks_accepted = 0;
};

// What the upload works with: the window's update link, the run-wide record, the Ui, the
// connection test window it shows when the device is not on the update line yet, and the
// window's progress field Go, which gets its ">" marks.
struct TableUploadSite {
  UpdateLink& link;
  Settings& settings;
  Ui& ui;
  Window& Verbindungstest;
  TextBox& Go;
  // Told after every accepted "P" block, with the number accepted so far (1 to 64); may be
  // empty.
  std::function<void(int accepted)> block_accepted;
  // Runs after every change of Go, to show it; empty: the Ui is pumped.
  std::function<void()> go_changed;
};

// The whole procedure for three loaded tables. Closes the port on every way out; enabling the
// window's controls again is the caller's EndTransfer.
UploadResult UploadTables(const Bytes& mes_table, const Bytes& par_table, const Bytes& zuo_table,
                          TableUploadSite& site);

}  // namespace kv
