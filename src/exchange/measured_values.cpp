/*
 * Turns a query reply into the measured-value display. PointNamesOf first reduces a loaded table
 * to fixed-length records, which ValueEntries searches while it cuts the reply into entries. Those
 * entries are then joined twice with the same separators, by JoinValueEntries as raw bytes and by
 * DisplayValueEntries as UTF-8.
 */
#include "exchange/measured_values.h"

#include <algorithm>

namespace kv {
namespace {

constexpr std::size_t kEntryMax = 25;
constexpr std::size_t kNumberLength = 8;
constexpr std::size_t kNameLength = 5;
constexpr std::size_t kRecordLength = kNumberLength + kNameLength;

bool AllDigits(const Bytes& text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) {
    return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Nine characters give way to nine (3 blanks, 5 of the name, ":"), so the columns hold: with the
// record "12345678Rhein", "12345678:0042" becomes "   Rhein:0042". Stepping by whole records keeps
// a number from matching across two of them.
void ReplaceNumber(Bytes& entry, const Bytes& point_names) {
  if (entry.size() <= 9 || entry[8] != ':') {
    return;
  }
  for (std::size_t r = 0; r + kRecordLength <= point_names.size(); r += kRecordLength) {
    if (point_names.compare(r, kNumberLength, entry, 0, kNumberLength) == 0) {
      entry.replace(0, 9, "   " + point_names.substr(r + kNumberLength, kNameLength) + ":");
      return;
    }
  }
}

std::string_view SeparatorAfter(std::size_t index) {
  return (index + 1) % 3 == 0 ? std::string_view(kCRLF) : std::string_view("|");
}

}  // namespace

std::vector<Bytes> ValueEntries(const Bytes& reply, const Bytes& point_names) {
  std::vector<Bytes> entries;
  // With "Xabc\rdef\rE" the entries are "abc" (from 1) and "def" (from 5); "E" at 9 is too short
  // and ends the loop.
  std::size_t pos = 1;
  while (pos < reply.size()) {
    const std::size_t cr = reply.find(kCR, pos);
    const std::size_t end = cr == Bytes::npos ? reply.size() : cr;
    Bytes entry = reply.substr(pos, end - pos);
    if (entry.size() < 3) {
      break;
    }
    if (entry.size() > kEntryMax) {
      entry.resize(kEntryMax);
    }
    ReplaceNumber(entry, point_names);
    entries.push_back(std::move(entry));
    pos = end + 1;
  }
  return entries;
}

Bytes JoinValueEntries(const std::vector<Bytes>& entries) {
  Bytes text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += entries[i];
    text += SeparatorAfter(i);
  }
  return text;
}

std::string DeviceTextToUtf8(const Bytes& text) {
  std::string out;
  for (const char c : text) {
    switch (Byte(c)) {
      case 91:
        out += "Ä";
        break;
      case 92:
        out += "Ö";
        break;
      case 93:
        out += "Ü";
        break;
      case 123:
        out += "ä";
        break;
      case 124:
        out += "ö";
        break;
      case 125:
        out += "ü";
        break;
      case 126:
        out += "ß";
        break;
      case 28:
        out += "â";
        break;
      case 29:
        out += "à";
        break;
      case 31:
        out += "°";
        break;
      default:
        out += Cp1252ToUtf8(std::string_view(&c, 1));
        break;
    }
  }
  return out;
}

// Each entry is converted before its separator is added, because "|" is byte 124 and would turn
// into "ö" if the joined text were converted.
std::string DisplayValueEntries(const std::vector<Bytes>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += DeviceTextToUtf8(entries[i]);
    text += SeparatorAfter(i);
  }
  return text;
}

Bytes PointNamesOf(const Bytes& mes_table) {
  Bytes names;
  std::size_t pos = 0;
  while (pos < mes_table.size()) {
    const unsigned marker = Byte(mes_table[pos]);
    if ((marker == 0 || marker == 255) && AllDigits(mes_table, pos + 1, kNumberLength)) {
      names += mes_table.substr(pos + 1, kNumberLength);
      // A table cut short still gives a whole record, filled with blanks.
      Bytes name = pos + 19 < mes_table.size() ? mes_table.substr(pos + 19, kNameLength) : Bytes();
      // A table of 21 bytes with its marker at 0 yields two name characters and three blanks; a
      // shorter record would shift all that follow it.
      name.resize(kNameLength, ' ');
      names += name;
      // Together with the increment below this makes 25, so bytes inside the record are not tested
      // as markers.
      pos += 24;
    }
    ++pos;
  }
  return names;
}

}  // namespace kv
