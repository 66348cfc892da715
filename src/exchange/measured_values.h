#pragma once
// The measured-value display: query replies cut into entries, numbers replaced by the
// designations of a loaded measuring-point table, three entries to a row.

#include <string>
#include <vector>

#include "base/bytes.h"

namespace kv {

// The entries of a reply as the display shows them. The first character of the reply is
// skipped; an entry is the text up to the next CR, cut to 25 characters; the first entry shorter
// than 3 characters (the final "E" of a multi-frame reply) ends the display. A last part without
// a CR (a frame cut short by the character gap) is an entry as well. An entry whose 9th
// character is ":" has its number and the ":" replaced by three blanks, the designation and ":"
// when PointNames holds the number (the first record wins).
std::vector<Bytes> ValueEntries(const Bytes& reply, const Bytes& point_names);

// The text of `mewanz`: each entry followed by "|", every third by CR LF instead.
Bytes JoinValueEntries(const std::vector<Bytes>& entries);

// The same for a person (UTF-8): inside each entry the display's own characters become the
// letters they stand for (91 Ä, 92 Ö, 93 Ü, 123 ä, 124 ö, 125 ü, 126 ß, 28 â, 29 à, 31 °); the
// separators stay.
std::string DisplayValueEntries(const std::vector<Bytes>& entries);

// One entry's bytes as the display shows them, UTF-8.
std::string DeviceTextToUtf8(const Bytes& text);

// The 13-byte records of PointNames (8-digit number, 5-character designation) found in a
// MesTable: after a 0 or 255 followed by eight digits, the digits and the five characters from
// 19 places after the marker; the next test starts 25 places after the marker.
Bytes PointNamesOf(const Bytes& mes_table);

}  // namespace kv
