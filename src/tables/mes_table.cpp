/*
 * Turns a table text marked with control letters into one flat byte table, in a single forward
 * pass. Each FieldRule ties a letter to a check and an error text. The reader takes the fields
 * into the result, while ParseMesTable adds the zero and 255 bytes that later code uses to find
 * its way. NextControl serves where the letter decides what follows, TakeControlField where one
 * particular field is due. Any failure returns an empty table.
 */
#include "tables/mes_table.h"

#include <optional>

#include "base/number_text.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

// "-" or a blank, then four digits.
bool IsDifferenz(std::string_view field) {
  // The size test comes first, so an empty field never reaches field[0].
  return field.size() == 5 && (field[0] == '-' || field[0] == ' ') &&
         IsDigitField(field.substr(1), 4);
}

constexpr std::string_view kDifferenzDetail =
    ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!";

// Up to 16 characters are accepted here, though BuildStandBlock later takes only the first 12.
constexpr FieldRule kStand{'S',
                           "Tabellenstand",
                           [](std::string_view f) { return f.size() <= 16; },
                           ", Tabellenstand zu lang (max. 16 Zeichen)!",
                           0,
                           true};
constexpr FieldRule kOfficeName{'A',
                                "Amtsbezeichnung",
                                [](std::string_view f) { return f.size() <= 14; },
                                ", Amtsbezeichnung zu lang (max. 14 Zeichen)!",
                                0,
                                true};
constexpr FieldRule kOfficeCode{'Z', "Amtskennzeichen",
                                [](std::string_view f) { return IsDigitField(f, 3); },
                                ", Amtskennzeichen muss aus drei Ziffern bestehen!"};
constexpr FieldRule kPointNumber{'N', "Messstellennummer",
                                 [](std::string_view f) { return IsDigitField(f, 8); },
                                 ", Messstellennummer muss aus 8 Ziffern bestehen!"};
constexpr FieldRule kDifferenz{'D', "Differenz", IsDifferenz, kDifferenzDetail};
constexpr FieldRule kSecondDifferenz{'M', "Differenz", IsDifferenz, kDifferenzDetail};
// BuildMstBlock refuses a point whose fields do not add up to 23 bytes, 8 + 5 + 5 + 5, so a
// shorter designation has to reach the table at full width.
constexpr FieldRule kDesignation{'T',
                                 "Messstellenbezeichnung",
                                 [](std::string_view f) { return f.size() <= 5; },
                                 ", Messstellenbezeichnung zu lang (max. 5 Zeichen)!",
                                 5,
                                 true};

}  // namespace

Bytes ParseMesTable(const Bytes& table_text, Ui& ui) {
  TableReader reader(table_text, ui);
  Bytes result;
  result.reserve(table_text.size() / 2);

  if (!reader.TakeControlField(kStand, result)) {
    return {};
  }
  // BuildAmtBlock and BuildMstBlock find the first office by searching for these two zero bytes.
  result.append(2, '\0');

  for (;;) {  // office blocks
    const char office = reader.NextControl();
    if (office == 'E') {
      // After the two zeros before it, this third one reads as an empty office name, which
      // NextOfficeHead takes as the end of the table.
      result.push_back('\0');
      return result;
    }
    if (office != 'A') {
      reader.ReportLineError(", Steuerzeichen /A/ oder /E/ erwartet!");
      return {};
    }
    if (!reader.TakeField(kOfficeName, result)) {
      return {};
    }
    result.push_back('\0');
    if (!reader.TakeControlField(kOfficeCode, result)) {
      return {};
    }
    result.push_back('\0');

    for (;;) {  // measuring points of the office
      const char point = reader.NextControl();
      // An office may close without any point here; BuildMstBlock is where that is refused.
      if (point == 'B') {
        result.append(2, '\0');
        break;
      }
      if (point != 'N') {
        reader.ReportLineError(", Steuerzeichen /N/ oder /B/ erwartet!");
        return {};
      }
      if (!reader.TakeField(kPointNumber, result) || !reader.TakeControlField(kDifferenz, result) ||
          !reader.TakeControlField(kSecondDifferenz, result) ||
          !reader.TakeControlField(kDesignation, result)) {
        return {};
      }
      result.push_back('\0');
      // In a linked table the point's parameter numbers stand between the zero and this 255.
      // CountMeasuringPoints counts points by the 255 alone.
      result.push_back(Char(255));
    }
  }
}

}  // namespace kv
