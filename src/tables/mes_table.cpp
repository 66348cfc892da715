#include "tables/mes_table.h"

#include <optional>

#include "tables/table_reader.h"

namespace kv {
namespace {

// "-" or a blank, then four digits.
bool IsDifferenz(std::string_view field) {
  return field.size() == 5 && (field[0] == '-' || field[0] == ' ') &&
         !DigitsOnly(field.substr(1)).empty();
}

constexpr std::string_view kDifferenzDetail =
    ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!";

}  // namespace

Bytes ParseMesTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  const auto fail = [&reader](std::string_view detail) {
    reader.ReportLineError(detail);
    return Bytes();
  };
  Bytes result;

  if (reader.NextControl() != 'S') {
    return fail(", Steuerzeichen /S/ erwartet!");
  }
  const Bytes stand = reader.ReadField();
  if (stand.empty()) {
    return fail(FramingDetail(", Tabellenstand muss (direkt) auf /S/ folgen und mit "));
  }
  if (stand.size() > 16) {
    return fail(", Tabellenstand zu lang (max. 16 Zeichen)!");
  }
  const std::optional<Bytes> stand_text = reader.ToDeviceText(stand);
  if (!stand_text) {
    return {};
  }
  result += *stand_text;
  result.append(2, '\0');

  for (;;) {  // office blocks
    const char office = reader.NextControl();
    if (office == 'E') {
      result.push_back('\0');
      return result;
    }
    if (office != 'A') {
      return fail(", Steuerzeichen /A/ oder /E/ erwartet!");
    }
    const Bytes name = reader.ReadField();
    if (name.empty()) {
      return fail(FramingDetail(", Amtsbezeichnung muss (direkt) auf /A/ folgen und mit "));
    }
    if (name.size() > 14) {
      return fail(", Amtsbezeichnung zu lang (max. 14 Zeichen)!");
    }
    const std::optional<Bytes> name_text = reader.ToDeviceText(name);
    if (!name_text) {
      return {};
    }
    result += *name_text;
    result.push_back('\0');

    if (reader.NextControl() != 'Z') {
      return fail(", Steuerzeichen /Z/ erwartet!");
    }
    const Bytes code = reader.ReadField();
    if (code.empty()) {
      return fail(FramingDetail(", Amtskennzeichen muss (direkt) auf /Z/ folgen und mit "));
    }
    if (code.size() != 3 || DigitsOnly(code).empty()) {
      return fail(", Amtskennzeichen muss aus drei Ziffern bestehen!");
    }
    result += code;
    result.push_back('\0');

    for (;;) {  // measuring points of the office
      const char point = reader.NextControl();
      if (point == 'B') {
        result.append(2, '\0');
        break;
      }
      if (point != 'N') {
        return fail(", Steuerzeichen /N/ oder /B/ erwartet!");
      }
      const Bytes number = reader.ReadField();
      if (number.empty()) {
        return fail(FramingDetail(", Messstellennummer muss (direkt) auf /N/ folgen und mit "));
      }
      if (number.size() != 8 || DigitsOnly(number).empty()) {
        return fail(", Messstellennummer muss aus 8 Ziffern bestehen!");
      }
      result += number;

      if (reader.NextControl() != 'D') {
        return fail(", Steuerzeichen /D/ erwartet!");
      }
      const Bytes diff = reader.ReadField();
      if (diff.empty()) {
        return fail(FramingDetail(", Differenz muss (direkt) auf /D/ folgen und mit "));
      }
      if (!IsDifferenz(diff)) {
        return fail(kDifferenzDetail);
      }
      result += diff;

      if (reader.NextControl() != 'M') {
        return fail(", Steuerzeichen /M/ erwartet!");
      }
      const Bytes diff2 = reader.ReadField();
      if (diff2.empty()) {
        return fail(FramingDetail(", Differenz muss (direkt) auf /M/ folgen und mit "));
      }
      if (!IsDifferenz(diff2)) {
        return fail(kDifferenzDetail);
      }
      result += diff2;

      if (reader.NextControl() != 'T') {
        return fail(", Steuerzeichen /T/ erwartet!");
      }
      Bytes designation = reader.ReadField();
      if (designation.empty()) {
        return fail(
            FramingDetail(", Messstellenbezeichnung muss (direkt) auf /T/ folgen und mit "));
      }
      if (designation.size() > 5) {
        return fail(", Messstellenbezeichnung zu lang (max. 5 Zeichen)!");
      }
      designation.resize(5, ' ');
      const std::optional<Bytes> designation_text = reader.ToDeviceText(designation);
      if (!designation_text) {
        return {};
      }
      result += *designation_text;
      result.push_back('\0');
      result.push_back(Char(255));
    }
  }
}

}  // namespace kv
