#pragma once
// The four tables of the KV3 layout of the device table memory, packed from the text images.

#include <cstddef>
#include <string>

#include "base/bytes.h"

namespace kv {

// A built KV3 block, or why it cannot be built (a UTF-8 sentence for the user).
struct Kv3Block {
  Bytes bytes;
  std::string failure;
  bool Failed() const { return !failure.empty(); }
};

// The most measuring points the KV3 layout holds.
inline constexpr std::size_t kMaxMeasuringPoints = 1000;

// The Tabellenstand cut to 12 characters, then 0.
Bytes BuildStandBlock(const Bytes& mes_table);

// Count, 0, 0, per parameter its BCD number, name (9) and unit (3), then 255 255.
Kv3Block BuildParBlock(const Bytes& par_table);

// Count, 0, 0, per office its BCD Amtskennzeichen and name blank-filled to 14, then 255 255.
Kv3Block BuildAmtBlock(const Bytes& mes_table);

// Count, 0, 0, the 18-byte point records, four 255, the points' BCD parameter lists (each ended
// by 255 255), four 255. Fails for an office without points, a point without parameters and
// more than kMaxMeasuringPoints points.
Kv3Block BuildMstBlock(const Bytes& linked_mes_table);

// The fill that brings a block to a multiple of 4 bytes: 1 to 4 bytes 255.
Bytes Kv3Fill(std::size_t block_size);

}  // namespace kv
