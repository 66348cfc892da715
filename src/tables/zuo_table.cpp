#include "tables/zuo_table.h"

#include <optional>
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

constexpr FieldRule kNumber{'N', "Messstellennummer",
                            [](std::string_view f) {
                              return f.size() == 8 && !DigitsOnly(f).empty() &&
                                     std::stoul(std::string(f)) <= kMaxZuoPointNumber;
                            },
                            ", Messstellennummer muss aus 8 Ziffern mit bestehen "
                            "(00000000...15728639!"};
constexpr FieldRule kList{'P', "Parameterliste",
                          [](std::string_view f) { return !ParameterBlocks(f).empty(); },
                          ", Parameterliste muss aus Blöcken mit 4 Ziffern (0000...1023) bestehen, "
                          "die durch Komma getrennt sein müssen!"};

}  // namespace

Bytes ParseZuoTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  Bytes result;

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      result.push_back('\0');
      return result;
    }
    if (control != 'N') {
      reader.ReportLineError(", Steuerzeichen /N/ oder /E/ erwartet!");
      return {};
    }
    const std::optional<Bytes> number = reader.CheckedField(kNumber);
    if (!number) {
      return {};
    }
    result += *number;
    const std::optional<Bytes> list = reader.ControlField(kList);
    if (!list) {
      return {};
    }
    result += ParameterBlocks(*list);
    result.push_back('\0');
  }
}

}  // namespace kv
