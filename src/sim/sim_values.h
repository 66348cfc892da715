#pragma once
// The measured values a simulated Kelvane serves to the queries "Z", "J" and "P": its own setup,
// one value per measuring point and parameter, each with the office the point belongs to.
//
// A values file (option values=FILE) has one value per line:
//
//   OFFICE POINT PARAMETER MARK VALUE       e.g.   123 00004711 0100 g 12.34
//
// OFFICE 3 digits, POINT 8 digits, PARAMETER 4 digits, MARK one character ("_" for a blank),
// VALUE up to 5 characters (shown right-aligned in 5). Blanks separate the fields; empty lines
// and lines starting with "#" are comments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace kv {

struct SimValue {
  Bytes office;     // 3 digits
  Bytes point;      // 8 digits
  Bytes parameter;  // 4 digits
  char mark = ' ';
  Bytes value;  // 5 characters
};

// The values of a values file's text; nullopt and a reason naming the line when one is wrong.
std::optional<std::vector<SimValue>> ParseSimValues(std::string_view text,
                                                    std::string* error = nullptr);
// The same from a file.
std::optional<std::vector<SimValue>> ReadSimValues(const std::string& path,
                                                   std::string* error = nullptr);

// What a device serves without a values file.
const std::vector<SimValue>& DefaultSimValues();

// The value at the device's n-th query (from 0): a number moves up to two steps of its last
// digit around its base, differently for each value (the first value starts at its base), so that
// repeated queries show it change a little; a value that is no number stays as it is.
Bytes DriftedValue(const Bytes& value, int query, std::size_t index);

}  // namespace kv
