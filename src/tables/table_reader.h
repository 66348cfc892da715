#pragma once
// The common syntax of the table files (*.mes, *.par, *.zuo): controls /c/, each followed directly
// by one field in double quotes; everything else is comment. The parsers drive a TableReader and
// stop at its first error report.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// The table text of a file's bytes: every line followed by one CR, the last line too. A line ends
// at CR or CR LF; an LF without a CR before it is a character of its line.
Bytes TableTextOf(std::string_view file_bytes);

// The largest table file read. A full Kelvane's tables with generous comments take a few hundred
// kilobytes; anything beyond this is no table file.
inline constexpr std::size_t kMaxTableFileSize = 8 * 1024 * 1024;

// Reads a table file into its table text. Throws FileError when it cannot be opened or read or is
// larger than kMaxTableFileSize; the caller shows the message.
Bytes LoadTableText(const std::string& path);

// The text itself when every character is a digit, "" otherwise and for "".
Bytes DigitsOnly(std::string_view text);

// The value of a field of digits (checked by IsDigitField of base/number_text.h).
unsigned long DigitsValue(std::string_view digits);

// The detail for a field that is missing, empty or not framed: the grammar's sentence (ending in
// "mit "), then the double quote and " eingerahmt sein!".
std::string FramingDetail(std::string_view sentence);

// One field of a grammar: the control before it, its name in the messages and its rule.
struct FieldRule {
  char control;
  // Names the field in the framing detail ", <name> muss (direkt) auf /c/ folgen und mit ".
  std::string_view name;
  // Length and content; a field that fails gets invalid_detail.
  bool (*valid)(std::string_view field);
  std::string_view invalid_detail;
  // A shorter field is filled with blanks up to this width (0: taken as it is).
  std::size_t width = 0;
  // Converted to the display's character set (after the filling).
  bool device_text = false;
};

// Scans one table text. Line numbers are counted by NextControl only, so while a field is checked
// the line number is that of its control.
class TableReader {
 public:
  TableReader(const Bytes& table_text, Ui& ui);

  // The character of the next control /c/; the position is left on its closing slash. The end
  // marker appended to the text reads as the control '*', which no grammar accepts.
  char NextControl();

  // The field in double quotes directly after the control just read; "" when it is missing,
  // empty, not framed or not closed on its line.
  Bytes ReadField();

  // Line n of the file with its CR, for error reports; "" for the line of the end marker.
  Bytes LineText(std::size_t n) const;

  // The field in the display's character set. A character the display cannot show is reported
  // (", c nicht erlaubt!") and gives nullopt.
  std::optional<Bytes> ToDeviceText(std::string_view field);

  // Reads the next control; when it is another one, reports ", Steuerzeichen /c/ erwartet!" and
  // gives false.
  bool ExpectControl(char control);

  // The field after the control just read, checked by the rule (framing first, then the rule's
  // validity), filled and converted as the rule says and appended to `out`. false after the one
  // report; `out` is then of no use.
  bool TakeField(const FieldRule& rule, Bytes& out);

  // ExpectControl(rule.control), then TakeField(rule, out).
  bool TakeControlField(const FieldRule& rule, Bytes& out);

  // "Fehler in Zeile n" + detail, two CRs and the line's text. The detail is UTF-8 and begins
  // with ", "; the line's bytes are shown as code page 1252.
  void ReportLineError(std::string_view detail);

  std::size_t Line() const { return line_; }

 private:
  // ReadField without a copy: a view into the text.
  std::string_view FieldView();
  // Converts text from `from` on in place, as ToDeviceText does.
  bool ConvertToDevice(Bytes& text, std::size_t from);

  Bytes text_;
  std::size_t pos_ = 0;  // index of the next character to examine
  std::size_t line_ = 1;
  Ui& ui_;
};

}  // namespace kv
