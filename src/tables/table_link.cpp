#include "tables/table_link.h"

#include <algorithm>
#include <string>

#include "tables/par_table.h"

namespace kv {
namespace {

// Tables shorter than this hold no record.
constexpr std::size_t kMinTableSize = 8;
constexpr std::size_t kNumberSize = 8;
constexpr std::size_t kGroupSize = 4;
// Offsets within a 25-byte MesTable point record.
constexpr std::size_t kRecordZero = 23;
constexpr std::size_t kRecordEnd = 24;

constexpr const char* kParLinkFailure =
    "Fehler bei der Verknüpfung der Parameter- mit der Zuordnungstabelle";
constexpr const char* kMesLinkFailure =
    "Fehler bei der Verknüpfung der Messstellen- mit der Zuordnungstabelle";

std::string Shown(std::string_view bytes) {
  return Cp1252ToUtf8(bytes);
}

}  // namespace

bool ParameterDefined(std::string_view number, const Bytes& par_table) {
  for (std::size_t at = 0; at < par_table.size() && par_table[at] != '\0'; at += kParRecordSize) {
    if (par_table.compare(at, kGroupSize, number) == 0) {
      return true;
    }
  }
  return false;
}

bool CheckAssignedParameters(const Bytes& par_table, const Bytes& zuo_table, Ui& ui) {
  if (zuo_table.size() < kMinTableSize) {
    ui.Message("Abbruch(1): Zuordnungstabelle leer!");
    return false;
  }
  if (par_table.size() < kMinTableSize) {
    ui.Message("Abbruch(2): Parameterliste leer!");
    return false;
  }
  std::size_t record = 0;
  while (record < zuo_table.size() && zuo_table[record] != '\0') {
    const std::size_t end = zuo_table.find('\0', record);
    if (end == Bytes::npos) {
      ui.Message(kParLinkFailure);
      return false;
    }
    // A record shorter than its number holds no group.
    for (std::size_t at = record + kNumberSize; at < end; at += kGroupSize) {
      const std::string_view group =
          std::string_view(zuo_table).substr(at, std::min(kGroupSize, end - at));
      if (!ParameterDefined(group, par_table)) {
        ui.Message("Abbruch: Die Parameternummer " + Shown(group) +
                   " wird in der Zuordnungstabelle verwendet, ist in der Parameterliste aber "
                   "nicht definiert!");
        return false;
      }
    }
    record = end + 1;
  }
  return true;
}

Bytes LookupAssignment(std::string_view number, const Bytes& zuo_table, Ui& ui) {
  std::size_t record = 0;
  while (record < zuo_table.size() && zuo_table[record] != '\0') {
    const std::size_t end = zuo_table.find('\0', record);
    if (end == Bytes::npos) {
      ui.Message(kMesLinkFailure);
      return {};
    }
    // A record shorter than a number matches none and is passed over.
    if (end - record >= kNumberSize && zuo_table.compare(record, kNumberSize, number) == 0) {
      Bytes list = zuo_table.substr(record + kNumberSize, end - record - kNumberSize);
      if (!list.empty() && list.size() % kGroupSize == 0) {
        return list;
      }
      ui.Message("Warnung: Fehler in der Zuordnung zur Messstellennummer " + Shown(number));
      return {};
    }
    record = end + 1;
  }
  if (ui.Confirm("Warnung: Zur Messstellennummer " + Shown(number) +
                 " wurde keine Zuordnung gefunden!")) {
    return {};
  }
  return Bytes(kAssignmentCancelled);
}

Bytes LinkTables(const Bytes& mes_table, const Bytes& zuo_table, Ui& ui) {
  if (zuo_table.size() < kMinTableSize) {
    ui.Message("Abbruch(3): Zuordnungstabelle leer!");
    return {};
  }
  if (mes_table.size() < kMinTableSize) {
    ui.Message("Abbruch(4): Messstellentabelle leer!");
    return {};
  }
  // The head: Tabellenstand 0 0.
  const std::size_t stand_end = mes_table.find('\0');
  const std::size_t head_end =
      stand_end == Bytes::npos ? Bytes::npos : mes_table.find('\0', stand_end + 1);
  if (head_end == Bytes::npos) {
    ui.Message("Abbruch(5): Messstellentabelle leer!");
    return {};
  }

  Bytes linked;
  linked.reserve(mes_table.size() + mes_table.size() / 4);
  std::size_t copied = 0;  // mes_table before this index is in linked already
  std::size_t search = head_end + 1;
  for (;;) {  // office blocks
    const std::size_t name_end = mes_table.find('\0', search);
    const std::size_t code_end =
        name_end == Bytes::npos ? Bytes::npos : mes_table.find('\0', name_end + 1);
    if (code_end == Bytes::npos) {
      ui.Message("Abbruch(6): Messstellentabelle fehlerhaft!");
      return {};
    }
    std::size_t record = code_end + 1;
    while (record < mes_table.size() && mes_table[record] != '\0') {
      if (record + kRecordEnd >= mes_table.size() || mes_table[record + kRecordZero] != '\0' ||
          Byte(mes_table[record + kRecordEnd]) != 255) {
        ui.Message("Abbruch(7): Messstellentabelle fehlerhaft!");
        return {};
      }
      const Bytes list =
          LookupAssignment(std::string_view(mes_table).substr(record, kNumberSize), zuo_table, ui);
      if (list == kAssignmentCancelled) {
        return {};
      }
      linked.append(mes_table, copied, record + kRecordEnd - copied);
      linked += list;
      copied = record + kRecordEnd;
      record += kRecordEnd + 1;
    }
    if (record >= mes_table.size()) {
      ui.Message("Abbruch(7): Messstellentabelle fehlerhaft!");
      return {};
    }
    // record is on the block end 0 0; a third 0 is the end of the table.
    const std::size_t next_block = record + 2;
    if (next_block < mes_table.size() && mes_table[next_block] == '\0') {
      linked.append(mes_table, copied, Bytes::npos);
      return linked;
    }
    search = next_block + 1;  // from the Amtsbezeichnung's second byte
  }
}

}  // namespace kv
