/*
 * Reads parameters in a loop until the letter E and writes them as fixed-width records, one after
 * another. A wrong letter or a failed field discards everything gathered so far and returns an
 * empty result.
 */
#include "tables/par_table.h"

#include <optional>
#include <string>

#include "base/number_text.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

// The digit check runs first, so DigitsValue sees only four-digit texts; "1023" passes and "1024"
// fails.
constexpr FieldRule kNumber{
    'P', "Parameternummer",
    [](std::string_view f) { return IsDigitField(f, 4) && DigitsValue(f) <= 1023; },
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
  result.reserve(table_text.size() / 2);

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      // BuildParBlock stops at a record shorter than two bytes, so these zeros end the list. A
      // list without parameters is just these two bytes, which keeps it distinct from the empty
      // result of a failure.
      result.append(2, '\0');
      return result;
    }
    if (control != 'P') {
      reader.ReportLineError(", Steuerzeichen /P/ oder /E/ erwartet!");
      return {};
    }
    if (!reader.TakeField(kNumber, result)) {
      return {};
    }
    result.push_back(' ');
    if (!reader.TakeControlField(kName, result)) {
      return {};
    }
    result.push_back(' ');
    if (!reader.TakeControlField(kUnit, result)) {
      return {};
    }
    result.push_back('\0');
  }
}

}  // namespace kv
