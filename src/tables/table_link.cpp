#include "tables/table_link.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "tables/par_table.h"
#include "tables/tables_texts.h"

namespace kv {
namespace {

// Tables shorter than this hold no record.
constexpr std::size_t kMinTableSize = 8;
constexpr std::size_t kNumberSize = 8;
constexpr std::size_t kGroupSize = 4;
// Offsets within a 25-byte MesTable point record.
constexpr std::size_t kRecordZero = 23;
constexpr std::size_t kRecordEnd = 24;

std::string Shown(std::string_view bytes) {
  return Cp1252ToUtf8(bytes);
}

// Up to seven bytes and their count as one number, so that "00" and "0000" stay apart.
std::uint64_t Key(std::string_view bytes) {
  std::uint64_t key = bytes.size();
  for (char c : bytes) {
    key = key << 8 | Byte(c);
  }
  return key;
}

// Exactly eight bytes as one number.
std::uint64_t NumberKey(std::string_view number) {
  std::uint64_t key = 0;
  for (char c : number) {
    key = key << 8 | Byte(c);
  }
  return key;
}

}  // namespace

bool ParameterDefined(std::string_view number, const Bytes& par_table) {
  return ParameterIndex(par_table).Defined(number);
}

ParameterIndex::ParameterIndex(const Bytes& par_table) {
  const std::string_view table(par_table);
  numbers_.reserve(table.size() / kParRecordSize + 1);
  for (std::size_t at = 0; at < table.size() && table[at] != '\0'; at += kParRecordSize) {
    // A record cut short at the table's end carries what is left of its number.
    numbers_.push_back(Key(table.substr(at, kGroupSize)));
  }
  std::sort(numbers_.begin(), numbers_.end());
}

bool ParameterIndex::Defined(std::string_view number) const {
  return number.size() <= kGroupSize &&
         std::binary_search(numbers_.begin(), numbers_.end(), Key(number));
}

bool CheckAssignedParameters(const Bytes& par_table, const Bytes& zuo_table, Ui& ui) {
  if (zuo_table.size() < kMinTableSize) {
    ui.Message(std::string(tables_texts::kZuoEmptyBeforeCheck));
    return false;
  }
  if (par_table.size() < kMinTableSize) {
    ui.Message(std::string(tables_texts::kParEmpty));
    return false;
  }
  const ParameterIndex parameters(par_table);
  std::size_t record = 0;
  while (record < zuo_table.size() && zuo_table[record] != '\0') {
    const std::size_t end = zuo_table.find('\0', record);
    if (end == Bytes::npos) {
      ui.Message(std::string(tables_texts::kParLinkFailure));
      return false;
    }
    // A record shorter than its number holds no group.
    for (std::size_t at = record + kNumberSize; at < end; at += kGroupSize) {
      const std::string_view group =
          std::string_view(zuo_table).substr(at, std::min(kGroupSize, end - at));
      if (!parameters.Defined(group)) {
        ui.Message(tables_texts::ParameterUndefined(Shown(group)));
        return false;
      }
    }
    record = end + 1;
  }
  return true;
}

AssignmentIndex::AssignmentIndex(const Bytes& zuo_table) : table_(zuo_table) {
  const std::string_view table(zuo_table);
  std::size_t record = 0;
  while (record < table.size() && table[record] != '\0') {
    const std::size_t end = table.find('\0', record);
    if (end == std::string_view::npos) {
      broken_end_ = true;
      break;
    }
    // A record shorter than a number matches none and is passed over.
    if (end - record >= kNumberSize) {
      records_.push_back(
          Record{NumberKey(table.substr(record, kNumberSize)), record + kNumberSize, end});
    }
    record = end + 1;
  }
  // Stable: of the records of one number, the first in the table comes first.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const Record& a, const Record& b) { return a.number < b.number; });
}

Bytes AssignmentIndex::Lookup(std::string_view number, Ui& ui) {
  if (number.size() == kNumberSize) {
    const std::uint64_t key = NumberKey(number);
    // Points usually come in the order of their assignments: try the record after the last one
    // found before searching. It is the first of its number when the one before it differs.
    auto it = records_.begin() + static_cast<std::ptrdiff_t>(next_);
    if (it == records_.end() || it->number != key ||
        (it != records_.begin() && (it - 1)->number == key)) {
      it =
          std::lower_bound(records_.begin(), records_.end(), key,
                           [](const Record& record, std::uint64_t k) { return record.number < k; });
    }
    if (it != records_.end() && it->number == key) {
      next_ = static_cast<std::size_t>(it - records_.begin()) + 1;
      Bytes list = table_.substr(it->list, it->end - it->list);
      if (!list.empty() && list.size() % kGroupSize == 0) {
        return list;
      }
      ui.Message(tables_texts::AssignmentFaulty(Shown(number)));
      return {};
    }
  }
  if (broken_end_) {
    ui.Message(std::string(tables_texts::kMesLinkFailure));
    return {};
  }
  if (ui.Confirm(tables_texts::AssignmentMissing(Shown(number)))) {
    return {};
  }
  return Bytes(kAssignmentCancelled);
}

Bytes LookupAssignment(std::string_view number, const Bytes& zuo_table, Ui& ui) {
  return AssignmentIndex(zuo_table).Lookup(number, ui);
}

Bytes LinkTables(const Bytes& mes_table, const Bytes& zuo_table, Ui& ui) {
  if (zuo_table.size() < kMinTableSize) {
    ui.Message(std::string(tables_texts::kZuoEmpty));
    return {};
  }
  if (mes_table.size() < kMinTableSize) {
    ui.Message(std::string(tables_texts::kMesEmptyAtStart));
    return {};
  }
  // The head: Tabellenstand 0 0.
  const std::size_t stand_end = mes_table.find('\0');
  const std::size_t head_end =
      stand_end == Bytes::npos ? Bytes::npos : mes_table.find('\0', stand_end + 1);
  if (head_end == Bytes::npos) {
    ui.Message(std::string(tables_texts::kMesEmpty));
    return {};
  }

  AssignmentIndex assignments(zuo_table);
  Bytes linked;
  linked.reserve(mes_table.size() + mes_table.size() / 4);
  std::size_t copied = 0;  // mes_table before this index is in linked already
  std::size_t search = head_end + 1;
  for (;;) {  // office blocks
    const std::size_t name_end = mes_table.find('\0', search);
    const std::size_t code_end =
        name_end == Bytes::npos ? Bytes::npos : mes_table.find('\0', name_end + 1);
    if (code_end == Bytes::npos) {
      ui.Message(std::string(tables_texts::kMesFaultyRecord));
      return {};
    }
    std::size_t record = code_end + 1;
    while (record < mes_table.size() && mes_table[record] != '\0') {
      if (record + kRecordEnd >= mes_table.size() || mes_table[record + kRecordZero] != '\0' ||
          Byte(mes_table[record + kRecordEnd]) != 255) {
        ui.Message(std::string(tables_texts::kMesFaulty));
        return {};
      }
      const Bytes list =
          assignments.Lookup(std::string_view(mes_table).substr(record, kNumberSize), ui);
      if (list == kAssignmentCancelled) {
        return {};
      }
      linked.append(mes_table, copied, record + kRecordEnd - copied);
      linked += list;
      copied = record + kRecordEnd;
      record += kRecordEnd + 1;
    }
    if (record >= mes_table.size()) {
      ui.Message(std::string(tables_texts::kMesFaulty));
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
