/*
 * Takes line settings texts apart, puts them together and works out the character time from them.
 * Parsing is strict: a text either fits in every part or gives nullopt, so a parsed LineSettings
 * has a positive baud rate and an upper-case parity letter.
 */
#include "link/line_settings.h"

#include <charconv>
#include <vector>

namespace kv {
namespace {

std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // At the last part comma is npos, and substr cuts the oversized count to the rest of the text.
    // Empty parts are kept, so "9600,,7,1" still counts four and fails on its parity.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      return parts;
    }
    start = comma + 1;
  }
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole part must be digits: "7x" stops before the end and is refused, as is " 7".
  if (ec != std::errc() || ptr != end || text.empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view text) {
  const auto parts = SplitCommas(text);
  if (parts.size() != 4 || parts[1].size() != 1) {
    return std::nullopt;
  }
  LineSettings out;
  const auto baud = ParseInt(parts[0]);
  const auto data = ParseInt(parts[2]);
  const auto stop = ParseInt(parts[3]);
  if (!baud || *baud <= 0 || !data || *data < 5 || *data > 8 || !stop ||
      (*stop != 1 && *stop != 2)) {
    return std::nullopt;
  }
  char parity = parts[1][0];
  if (parity >= 'a' && parity <= 'z') {
    parity = static_cast<char>(parity - 'a' + 'A');
  }
  if (parity != 'N' && parity != 'E' && parity != 'O' && parity != 'M' && parity != 'S') {
    return std::nullopt;
  }
  out.baud = *baud;
  out.parity = parity;
  out.data_bits = *data;
  out.stop_bits = *stop;
  return out;
}

std::string DialogueLineSettings(std::string_view baud, std::string_view parity) {
  std::string out(baud);
  out += ',';
  out += parity;
  out += ",7,1";
  return out;
}

double CharacterTime(const LineSettings& line) {
  // "9600,O,7,1" gives 1 + 7 + 1 + 1 = 10 bits, about 1.04 ms. The test knows only the upper-case
  // 'N'.
  const int bits = 1 + line.data_bits + (line.parity == 'N' ? 0 : 1) + line.stop_bits;
  return static_cast<double>(bits) / static_cast<double>(line.baud);
}

std::string FormatLineSettings(const LineSettings& line) {
  return std::to_string(line.baud) + "," + line.parity + "," + std::to_string(line.data_bits) +
         "," + std::to_string(line.stop_bits);
}

}  // namespace kv
