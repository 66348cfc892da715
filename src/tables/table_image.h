#pragma once
// The 16384-byte device table memory in its two layouts: the text layout (device address 0x8000)
// carries the LinkedMesTable and the ParTable as they are; the KV3 layout (address 0) carries the
// four packed KV3 blocks. Both end in a 16-bit checksum.

#include <cstddef>
#include <string>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

inline constexpr std::size_t kTableImageSize = 16384;
// Content beyond this would reach the fill's last bytes or the checksum.
inline constexpr std::size_t kMaxTableImageContent = 16380;

struct TableImages {
  // false when a refusal or an overflow was shown: there is nothing to send.
  bool built = false;
  Bytes text_image;
  Bytes kv3_image;
  // Why kv3_image must never be sent (a KV3 block could not be built); "" when it may.
  std::string kv3_failure;
};

// The number of measuring points of a MesTable or LinkedMesTable: each record ends in the byte
// 255, which no field holds.
std::size_t CountMeasuringPoints(const Bytes& mes_table);

// Refuses, with a message, a table with more measuring points than a Kelvane holds. Called
// before linking, so that the user is not asked about assignments of a table that cannot go.
bool CheckPointLimit(const Bytes& mes_table, Ui& ui);

// Both images, built before the device chooses its layout. Refuses too many points, and shows
// the KV3 overflow (tested first) or the text overflow; a failed KV3 block only marks the KV3
// image unusable.
TableImages BuildTableImages(const Bytes& mes_table, const Bytes& par_table,
                             const Bytes& linked_mes_table, Ui& ui);

// The message for a KV3 image that must not be sent, with the reason of kv3_failure.
std::string Kv3RefusalMessage(const std::string& kv3_failure);

}  // namespace kv
