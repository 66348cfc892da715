#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// A line settings text "baud,parity,databits,stopbits" taken apart.
struct LineSettings {
  int baud = 9600;
  char parity = 'N';  // 'N', 'E', 'O', 'M' or 'S'
  int data_bits = 8;
  int stop_bits = 1;  // 1 or 2
};

// Case does not matter for the parity letter ("n" and "N" both mean none). Anything malformed
// gives nullopt, which the port reports as its error.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// The time one character takes on the line: start bit, data bits, parity bit, stop bits.
double CharacterTime(const LineSettings& line);

// The settings as a text again: "9600,O,7,1" (the parity letter as parsed, upper case).
std::string FormatLineSettings(const LineSettings& line);

// The dialogue line: baud rate + "," + parity letter + ",7,1".
std::string DialogueLineSettings(std::string_view baud, std::string_view parity);

// The update line of table and program updates.
inline constexpr std::string_view kUpdateLineSettings = "19200,n,8,1";

}  // namespace kv
