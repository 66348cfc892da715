#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// Checks an assignment table text (*.zuo) and gives its ZuoTable: per record the 8-digit
// Messstellennummer, its parameter numbers (4 digits each, no separators) and 0; finally 0.
// A faulty file gives "" after its one error report.
Bytes ParseZuoTable(const Bytes& table_text, Ui& ui);

// The highest Messstellennummer an assignment may name; the error detail names this range.
inline constexpr std::uint32_t kMaxZuoPointNumber = 15728639;

}  // namespace kv
