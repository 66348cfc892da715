#include "tables/par_table.h"

#include <optional>
#include <string>

#include "tables/table_reader.h"

namespace kv {

Bytes ParseParTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  const auto fail = [&reader](std::string_view detail) {
    reader.ReportLineError(detail);
    return Bytes();
  };
  Bytes result;

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      result.append(2, '\0');
      return result;
    }
    if (control != 'P') {
      return fail(", Steuerzeichen /P/ oder /E/ erwartet!");
    }
    const Bytes number = reader.ReadField();
    if (number.empty()) {
      return fail(FramingDetail(", Parameternummer muss (direkt) auf /P/ folgen und mit "));
    }
    if (number.size() != 4 || DigitsOnly(number).empty() || std::stoi(number) > 1023) {
      return fail(", Parameternummer muss aus 4 Ziffern bestehen (0000...1023!");
    }
    result += number;
    result.push_back(' ');

    if (reader.NextControl() != 'T') {
      return fail(", Steuerzeichen /T/ erwartet!");
    }
    Bytes name = reader.ReadField();
    if (name.empty()) {
      return fail(FramingDetail(", Parameterbezeichnung muss (direkt) auf /T/ folgen und mit "));
    }
    if (name.size() > 9) {
      return fail(", Parameterbezeichnung muss aus genau 9 Zeichen bestehen!");
    }
    name.resize(9, ' ');
    const std::optional<Bytes> name_text = reader.ToDeviceText(name);
    if (!name_text) {
      return {};
    }
    result += *name_text;
    result.push_back(' ');

    if (reader.NextControl() != 'M') {
      return fail(", Steuerzeichen /M/ erwartet!");
    }
    const Bytes unit = reader.ReadField();
    if (unit.empty()) {
      return fail(FramingDetail(", Maßeinheit muss (direkt) auf /M/ folgen und mit "));
    }
    if (unit.size() != 3) {
      return fail(", Maßeinheit muss aus genau 3 Zeichen bestehen!");
    }
    const std::optional<Bytes> unit_text = reader.ToDeviceText(unit);
    if (!unit_text) {
      return {};
    }
    result += *unit_text;
    result.push_back('\0');
  }
}

}  // namespace kv
