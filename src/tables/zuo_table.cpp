#include "tables/zuo_table.h"

#include <string>

#include "tables/table_reader.h"

namespace kv {
namespace {

// The blocks of a Parameterliste without their commas: one or more blocks of four digits, each
// at most 1023, separated by single commas. "" when the list breaks that rule.
Bytes ParameterBlocks(std::string_view list) {
  Bytes blocks;
  std::string_view rest = list;
  for (;;) {
    if (rest.size() < 4) {
      return {};
    }
    const std::string_view block = rest.substr(0, 4);
    rest.remove_prefix(4);
    if (DigitsOnly(block).empty() || std::stoi(std::string(block)) > 1023) {
      return {};
    }
    blocks += block;
    if (rest.empty()) {
      return blocks;
    }
    if (rest[0] != ',') {
      return {};
    }
    rest.remove_prefix(1);
  }
}

}  // namespace

Bytes ParseZuoTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  const auto fail = [&reader](std::string_view detail) {
    reader.ReportLineError(detail);
    return Bytes();
  };
  Bytes result;

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      result.push_back('\0');
      return result;
    }
    if (control != 'N') {
      return fail(", Steuerzeichen /N/ oder /E/ erwartet!");
    }
    const Bytes number = reader.ReadField();
    if (number.empty()) {
      return fail(FramingDetail(", Messstellennummer muss (direkt) auf /N/ folgen und mit "));
    }
    if (number.size() != 8 || DigitsOnly(number).empty() ||
        std::stoul(number) > kMaxZuoPointNumber) {
      return fail(", Messstellennummer muss aus 8 Ziffern mit bestehen (00000000...15728639!");
    }
    result += number;

    if (reader.NextControl() != 'P') {
      return fail(", Steuerzeichen /P/ erwartet!");
    }
    const Bytes list = reader.ReadField();
    if (list.empty()) {
      return fail(FramingDetail(", Parameterliste muss (direkt) auf /P/ folgen und mit "));
    }
    const Bytes blocks = ParameterBlocks(list);
    if (blocks.empty()) {
      return fail(
          ", Parameterliste muss aus Blöcken mit 4 Ziffern (0000...1023) bestehen, die durch "
          "Komma getrennt sein müssen!");
    }
    result += blocks;
    result.push_back('\0');
  }
}

}  // namespace kv
