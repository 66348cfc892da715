#pragma once

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// Checks a measuring-point table text (*.mes) and gives its MesTable:
//   Tabellenstand 0 0, per office: Amtsbezeichnung 0 Amtskennzeichen 0, its 25-byte point records
//   (number, Differenz, second Differenz, designation, 0, 255), 0 0; finally 0.
// A faulty file gives "" after its one error report.
Bytes ParseMesTable(const Bytes& table_text, Ui& ui);

}  // namespace kv
