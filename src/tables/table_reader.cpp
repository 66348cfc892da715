/*
 * Turns a table file's bytes into text with CR line ends, then scans that text as a run of /c/
 * controls with quoted fields. The scan position and line count are shared state: the control
 * search stops on the closing slash, and the field reader must run directly after it because it
 * begins by stepping off that slash. A field is then checked by its rule, padded, converted and
 * appended to the caller's table. A failing step reports the current line and returns false, which
 * ends a chain of such calls.
 */
#include "tables/table_reader.h"

#include <array>

#include "base/file_io.h"
#include "base/number_text.h"
#include "tables/device_charset.h"

namespace kv {
namespace {

constexpr std::string_view kEndMarker = "/*/";

// The device code of every file byte, or -1 for one the display cannot show.
const std::array<int, 256>& DeviceCodes() {
  // Built on the first call and kept, so converting a character later costs one array access.
  static const std::array<int, 256> codes = [] {
    std::array<int, 256> table{};
    for (unsigned file_code = 0; file_code < 256; ++file_code) {
      const unsigned code = DeviceCode(file_code);
      table[file_code] = DeviceCodeAllowed(code) ? static_cast<int>(code) : -1;
    }
    return table;
  }();
  return codes;
}

}  // namespace

Bytes TableTextOf(std::string_view file_bytes) {
  Bytes text;
  // The text grows by at most one byte, the CR after an unclosed last line; CR LF shrinks to CR,
  // so "a CR LF b" becomes "a CR b CR".
  text.reserve(file_bytes.size() + 1);
  std::size_t i = 0;
  while (i < file_bytes.size()) {
    const std::size_t end = file_bytes.find(kCR, i);
    if (end == std::string_view::npos) {
      text.append(file_bytes.substr(i));
      text.push_back(kCR);
      break;
    }
    text.append(file_bytes.substr(i, end - i));
    text.push_back(kCR);
    i = end + 1;
    if (i < file_bytes.size() && file_bytes[i] == kLF) {
      ++i;
    }
  }
  return text;
}

Bytes LoadTableText(const std::string& path) {
  return TableTextOf(ReadFileBytes(path, kMaxTableFileSize));
}

Bytes DigitsOnly(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  for (char c : text) {
    if (!IsDigit(c)) {
      return {};
    }
  }
  return Bytes(text);
}

// Leading zeros add nothing, so "0042" gives 42. There is no overflow check: nine digits fit any
// unsigned long, longer fields may wrap around.
unsigned long DigitsValue(std::string_view digits) {
  unsigned long value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value;
}

std::string FramingDetail(std::string_view sentence) {
  std::string detail(sentence);
  detail.push_back(kQuote);
  detail += " eingerahmt sein!";
  return detail;
}

TableReader::TableReader(const Bytes& table_text, Ui& ui) : ui_(ui) {
  text_.reserve(table_text.size() + kEndMarker.size());
  text_ = table_text;
  text_ += kEndMarker;
}

char TableReader::NextControl() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '/' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '/') {
      // The closing slash stays unread. FieldView steps off it; without a field read in between it
      // can open the next control, so /a/b/ gives a, then b.
      pos_ += 2;
      return text_[pos_ - 1];
    }
    if (c == kCR) {
      ++line_;
    }
    ++pos_;
  }
  // Only a parser that reads on past the end marker gets here; it meets the marker again.
  return kEndMarker[1];
}

Bytes TableReader::ReadField() {
  return Bytes(FieldView());
}

// Success leaves pos_ on the closing quote. A CR that ends the attempt is left unread, so the next
// NextControl still counts that line. The view stays usable as long as the reader, since text_ is
// not changed after construction.
std::string_view TableReader::FieldView() {
  ++pos_;
  if (pos_ >= text_.size() || text_[pos_] != kQuote) {
    return {};
  }
  ++pos_;
  const std::size_t start = pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == kQuote) {
      return std::string_view(text_).substr(start, pos_ - start);
    }
    if (c == kCR) {
      return {};
    }
    ++pos_;
  }
  return {};
}

Bytes TableReader::LineText(std::size_t n) const {
  if (n == 0) {
    return {};
  }
  // Line 1 starts at the text's start, line n after the (n-1)-th CR.
  std::size_t start = 0;
  // For "a CR b CR" and n = 2 one pass moves start to b; n = 3 starts at the end marker, finds no
  // CR and gives "".
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t cr = text_.find(kCR, start);
    if (cr == Bytes::npos) {
      return {};
    }
    start = cr + 1;
  }
  const std::size_t end = text_.find(kCR, start);
  if (end == Bytes::npos) {
    return {};
  }
  return text_.substr(start, end - start + 1);
}

std::optional<Bytes> TableReader::ToDeviceText(std::string_view field) {
  Bytes converted(field);
  if (!ConvertToDevice(converted, 0)) {
    return std::nullopt;
  }
  return converted;
}

// Works in place and stops at the first character without a code, leaving the ones before it
// already converted.
bool TableReader::ConvertToDevice(Bytes& text, std::size_t from) {
  const std::array<int, 256>& codes = DeviceCodes();
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    const int code = codes[Byte(c)];
    if (code < 0) {
      ReportLineError(", " + Cp1252ToUtf8(std::string_view(&c, 1)) + " nicht erlaubt!");
      return false;
    }
    text[i] = Char(static_cast<unsigned>(code));
  }
  return true;
}

bool TableReader::ExpectControl(char control) {
  // At the end of the text the marker's '*' fails this comparison, so a missing control is
  // reported like a wrong one.
  if (NextControl() == control) {
    return true;
  }
  ReportLineError(std::string(", Steuerzeichen /") + control + "/ erwartet!");
  return false;
}

bool TableReader::TakeField(const FieldRule& rule, Bytes& out) {
  const std::string_view field = FieldView();
  if (field.empty()) {
    ReportLineError(FramingDetail(", " + std::string(rule.name) + " muss (direkt) auf /" +
                                  rule.control + "/ folgen und mit "));
    return false;
  }
  if (!rule.valid(field)) {
    ReportLineError(rule.invalid_detail);
    return false;
  }
  // Remembers where this field begins, so that fields already in out are not converted a second
  // time.
  const std::size_t start = out.size();
  out += field;
  // Padding comes before conversion, so the blanks are converted too. With width 5, "abc" gets two
  // blanks; a field longer than the width is appended whole.
  if (field.size() < rule.width) {
    out.append(rule.width - field.size(), ' ');
  }
  return !rule.device_text || ConvertToDevice(out, start);
}

bool TableReader::TakeControlField(const FieldRule& rule, Bytes& out) {
  return ExpectControl(rule.control) && TakeField(rule, out);
}

void TableReader::ReportLineError(std::string_view detail) {
  std::string text = "Fehler in Zeile " + std::to_string(line_);
  text += detail;
  text.push_back(kCR);
  text.push_back(kCR);
  // Only the line's bytes need converting, as the detail is UTF-8 already.
  text += Cp1252ToUtf8(LineText(line_));
  ui_.Message(text);
}

}  // namespace kv
