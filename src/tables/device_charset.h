#pragma once
// The character set of the Kelvane's display as the table files reach it.

namespace kv {

// The device code of a character of a table file (code page 1252): the umlauts and ß become
// their DIN 66003 codes, â, à and ° the display's special characters; every other code is kept.
unsigned DeviceCode(unsigned file_code);

// Whether the display can show a device code.
bool DeviceCodeAllowed(unsigned device_code);

}  // namespace kv
