#include "tables/par_table.h"

#include <optional>
#include <string>

#include "tables/table_reader.h"

namespace kv {
namespace {

constexpr FieldRule kNumber{'P', "Parameternummer",
                            [](std::string_view f) {
                              return f.size() == 4 && !DigitsOnly(f).empty() &&
                                     std::stoi(std::string(f)) <= 1023;
                            },
                            ", Parameternummer muss aus 4 Ziffern bestehen (0000...1023!"};
constexpr FieldRule kName{'T',
                          "Parameterbezeichnung",
                          [](std::string_view f) { return f.size() <= 9; },
                          ", Parameterbezeichnung muss aus genau 9 Zeichen bestehen!",
                          9,
                          true};
constexpr FieldRule kUnit{'M',
                          "Maßeinheit",
                          [](std::string_view f) { return f.size() == 3; },
                          ", Maßeinheit muss aus genau 3 Zeichen bestehen!",
                          0,
                          true};

}  // namespace

Bytes ParseParTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  Bytes result;

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      result.append(2, '\0');
      return result;
    }
    if (control != 'P') {
      reader.ReportLineError(", Steuerzeichen /P/ oder /E/ erwartet!");
      return {};
    }
    const std::optional<Bytes> number = reader.CheckedField(kNumber);
    if (!number) {
      return {};
    }
    result += *number;
    result.push_back(' ');
    const std::optional<Bytes> name = reader.ControlField(kName);
    if (!name) {
      return {};
    }
    result += *name;
    result.push_back(' ');
    const std::optional<Bytes> unit = reader.ControlField(kUnit);
    if (!unit) {
      return {};
    }
    result += *unit;
    result.push_back('\0');
  }
}

}  // namespace kv
