#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// Checks a parameter list text (*.par) and gives its ParTable: per parameter one 19-byte record
// (number, blank, 9-character name, blank, 3-character unit, 0), then 0 0. Record k starts at
// byte 19 × k. A faulty file gives "" after its one error report.
Bytes ParseParTable(const Bytes& table_text, Ui& ui);

// Length of one ParTable record.
inline constexpr std::size_t kParRecordSize = 19;

}  // namespace kv
