#include "tables/kv3_blocks.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "tables/bcd_pack.h"

namespace kv {
namespace {

constexpr char kFF = Char(255);
constexpr std::size_t kMaxStandSize = 12;
constexpr std::size_t kOfficeNameSize = 14;
constexpr std::size_t kPointFieldsSize = 23;  // number, Differenz, second Differenz, designation
constexpr std::size_t kMstRecordSize = 18;

// The first of the next two consecutive zero bytes from `from` on: the end of the head or of an
// office block.
std::size_t FindBlockEnd(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('\0', from); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('\0', at + 1)) {
    if (text[at + 1] == '\0') {
      return at;
    }
  }
  return std::string_view::npos;
}

// Count, 0, 0, the records, 255 255.
Bytes CountedBlock(std::size_t count, const Bytes& records) {
  Bytes block = PackWord(static_cast<unsigned>(count));
  block.append(2, '\0');
  block += records;
  block.append(2, kFF);
  return block;
}

Kv3Block Failure(std::string reason) {
  return Kv3Block{{}, std::move(reason)};
}

// Where an office block's head stands: the office name and its 3-character code, each ended by a
// zero byte, right after the two zero bytes that end the block before.
struct OfficeHead {
  enum class Kind { kOffice, kTableEnd, kFaulty } kind = Kind::kFaulty;
  std::string_view name;
  std::string_view code;
  std::size_t after_name = 0;  // the first byte after the name's zero byte
  std::size_t next = 0;        // the first byte after the code's zero byte
};

OfficeHead NextOfficeHead(std::string_view mes, std::size_t search) {
  OfficeHead head;
  const std::size_t block_end = FindBlockEnd(mes, search);
  if (block_end == std::string_view::npos) {
    return head;
  }
  const std::size_t name_start = block_end + 2;
  const std::size_t name_end = mes.find('\0', name_start);
  if (name_end == std::string_view::npos) {
    return head;
  }
  if (name_end == name_start) {
    head.kind = OfficeHead::Kind::kTableEnd;  // the table's final zero byte
    return head;
  }
  const std::size_t code_end = mes.find('\0', name_end + 1);
  if (code_end == std::string_view::npos || code_end - name_end - 1 != 3) {
    return head;
  }
  head.kind = OfficeHead::Kind::kOffice;
  head.name = mes.substr(name_start, name_end - name_start);
  head.code = mes.substr(name_end + 1, 3);
  head.after_name = name_end + 1;
  head.next = code_end + 1;
  return head;
}

// The three digits of an office code as two BCD bytes (an odd count gets its leading "0").
bool AppendOfficeCode(std::string_view code, Bytes& out) {
  return AppendBcd(code, out);
}

}  // namespace

Bytes Kv3Fill(std::size_t block_size) {
  return Bytes(4 - block_size % 4, kFF);
}

Bytes BuildStandBlock(const Bytes& mes_table) {
  Bytes block = mes_table.substr(0, std::min(mes_table.find('\0'), kMaxStandSize));
  block.push_back('\0');
  return block;
}

Kv3Block BuildParBlock(const Bytes& par_table) {
  static const std::string kFaulty = "Die Parameterliste ist fehlerhaft.";
  const std::string_view par(par_table);
  Bytes records;
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < par.size()) {
    const std::size_t end = std::min(par.find('\0', at), par.size());
    const std::string_view record = par.substr(at, end - at);
    if (record.size() < 2) {
      break;
    }
    if (record.size() != 18 || record[4] != ' ' || record[14] != ' ') {
      return Failure(kFaulty);
    }
    if (!AppendBcd(record.substr(0, 4), records)) {
      return Failure(kFaulty);
    }
    records += record.substr(5, 9);
    records += record.substr(15, 3);
    ++count;
    at = end + 1;
  }
  return Kv3Block{CountedBlock(count, records), {}};
}

Kv3Block BuildAmtBlock(const Bytes& mes_table) {
  static const std::string kFaulty = "Die Ämter der Messstellentabelle sind fehlerhaft.";
  const std::string_view mes(mes_table);
  Bytes records;
  std::size_t count = 0;
  std::size_t search = 0;
  for (;;) {
    const OfficeHead head = NextOfficeHead(mes, search);
    if (head.kind == OfficeHead::Kind::kTableEnd) {
      break;
    }
    if (head.kind == OfficeHead::Kind::kFaulty || head.name.size() > kOfficeNameSize) {
      return Failure(kFaulty);
    }
    if (!AppendOfficeCode(head.code, records)) {
      return Failure(kFaulty);
    }
    records += head.name;
    records.append(kOfficeNameSize - head.name.size(), ' ');
    ++count;
    // The next block end is searched from the office's code on.
    search = head.after_name;
  }
  return Kv3Block{CountedBlock(count, records), {}};
}

Kv3Block BuildMstBlock(const Bytes& linked_mes_table) {
  static const std::string kFaulty = "Die Messstellentabelle ist fehlerhaft.";
  const std::string_view mes(linked_mes_table);
  struct Kept {
    std::string_view fields;  // the 23 bytes before the record's zero byte
    std::string_view code;    // Amtskennzeichen of the point's office
    std::string_view list;    // 4-digit parameter numbers
  };
  std::vector<Kept> kept;
  kept.reserve(kMaxMeasuringPoints);

  std::size_t search = 0;
  for (;;) {  // office blocks
    const OfficeHead head = NextOfficeHead(mes, search);
    if (head.kind == OfficeHead::Kind::kTableEnd) {
      break;
    }
    if (head.kind == OfficeHead::Kind::kFaulty) {
      return Failure(kFaulty);
    }
    const std::string_view code = head.code;
    std::size_t record = head.next;
    for (;;) {  // the office's points
      const std::size_t fields_end = mes.find('\0', record);
      if (fields_end == record) {
        return Failure("Zum Amt " + Cp1252ToUtf8(code) + " gibt es keine Messstellen.");
      }
      if (fields_end == std::string_view::npos || fields_end - record != kPointFieldsSize) {
        return Failure(kFaulty);
      }
      const std::size_t list_end = mes.find(kFF, fields_end + 1);
      if (list_end == std::string_view::npos) {
        return Failure(kFaulty);
      }
      const std::string_view number = mes.substr(record, 8);
      if (list_end - fields_end - 1 < 4) {
        return Failure("Die Messstelle " + Cp1252ToUtf8(number) + " hat keine Parameter.");
      }
      if (kept.size() == kMaxMeasuringPoints) {
        return Failure("Die Tabelle enthält mehr als " + std::to_string(kMaxMeasuringPoints) +
                       " Messstellen.");
      }
      kept.push_back(Kept{mes.substr(record, kPointFieldsSize), code,
                          mes.substr(fields_end + 1, list_end - fields_end - 1)});
      record = list_end + 1;
      if (record >= mes.size()) {
        return Failure(kFaulty);
      }
      if (mes[record] == '\0') {
        search = record;  // the block end 0 0
        break;
      }
    }
  }

  const std::size_t n = kept.size();
  Bytes records;
  records.reserve(n * kMstRecordSize);
  Bytes lists;
  lists.reserve(mes.size() / 4);
  std::vector<std::size_t> list_sizes;
  list_sizes.reserve(n);
  for (const Kept& point : kept) {
    if (!AppendBcd(point.fields.substr(0, 8), records) || !AppendOfficeCode(point.code, records) ||
        !AppendSigned16(point.fields.substr(8, 5), records) ||
        !AppendSigned16(point.fields.substr(13, 5), records)) {
      return Failure(kFaulty);
    }
    records += point.fields.substr(18, 5);
    records.push_back(kFF);
    records.append(2, '\0');  // the list offset, set below
  }
  for (const Kept& point : kept) {
    if (point.list.size() % 4 != 0) {
      return Failure(kFaulty);
    }
    const std::size_t before = lists.size();
    for (std::size_t at = 0; at < point.list.size(); at += 4) {
      if (!AppendBcd(point.list.substr(at, 4), lists)) {
        return Failure(kFaulty);
      }
    }
    lists.append(2, kFF);
    list_sizes.push_back(lists.size() - before);
  }
  // Each offset is counted from its own field (byte 16 of the record) to the record's list.
  std::size_t lists_before = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t offset = kMstRecordSize * (n - i) + 6 + lists_before;
    const std::size_t field = kMstRecordSize * (i - 1) + 16;
    const unsigned word = static_cast<unsigned>(offset);
    records[field] = Char(word & 0xFF);
    records[field + 1] = Char((word >> 8) & 0xFF);
    lists_before += list_sizes[i - 1];
  }

  Bytes block = PackWord(static_cast<unsigned>(n));
  block.append(2, '\0');
  block += records;
  block.append(4, kFF);
  block += lists;
  block.append(4, kFF);
  return Kv3Block{std::move(block), {}};
}

}  // namespace kv
