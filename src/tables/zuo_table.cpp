/*
 * Checks an assignment table and condenses it in one pass. Each turn of the loop takes a control
 * character, then a number and its parameter list, until E closes the table. The field rules
 * decide what is valid, and the first fault discards all that was gathered.
 */
#include "tables/zuo_table.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/number_text.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

// Whether a Parameterliste is one or more blocks of four digits, each at most 1023, separated by
// single commas.
bool IsParameterList(std::string_view list) {
  std::string_view rest = list;
  // "0012,1023" passes in two turns. A trailing comma leaves an empty rest, which fails the length
  // test just as an empty list does.
  for (;;) {
    if (rest.size() < 4) {
      return false;
    }
    const std::string_view block = rest.substr(0, 4);
    rest.remove_prefix(4);
    if (!IsDigitField(block, 4) || DigitsValue(block) > 1023) {
      return false;
    }
    if (rest.empty()) {
      return true;
    }
    if (rest[0] != ',') {
      return false;
    }
    rest.remove_prefix(1);
  }
}

constexpr FieldRule kNumber{
    'N', "Messstellennummer",
    [](std::string_view f) { return IsDigitField(f, 8) && DigitsValue(f) <= kMaxZuoPointNumber; },
    ", Messstellennummer muss aus 8 Ziffern mit bestehen "
    "(00000000...15728639!"};
constexpr FieldRule kList{'P', "Parameterliste", IsParameterList,
                          ", Parameterliste muss aus Blöcken mit 4 Ziffern (0000...1023) bestehen, "
                          "die durch Komma getrennt sein müssen!"};

}  // namespace

// Number 00000012 with the list 0001,0002 becomes "0000001200010002" and a 0 byte.
Bytes ParseZuoTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  Bytes result;
  result.reserve(table_text.size() / 2);

  for (;;) {
    const char control = reader.NextControl();
    if (control == 'E') {
      // A table without records still yields this one byte, so it differs from the empty result of
      // a fault.
      result.push_back('\0');
      return result;
    }
    if (control != 'N') {
      reader.ReportLineError(", Steuerzeichen /N/ oder /E/ erwartet!");
      return {};
    }
    if (!reader.TakeField(kNumber, result)) {
      return {};
    }
    // The list goes in without its commas.
    const std::size_t list_start = result.size();
    if (!reader.TakeControlField(kList, result)) {
      return {};
    }
    // The commas can go only now, since the rule needed them for its check. The search starts at
    // list_start and leaves finished records alone.
    result.erase(
        std::remove(result.begin() + static_cast<std::ptrdiff_t>(list_start), result.end(), ','),
        result.end());
    result.push_back('\0');
  }
}

}  // namespace kv
