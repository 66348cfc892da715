#pragma once

#include <string_view>

namespace kv {

// Reads a decimal number from the start of a text box's text: blanks are skipped, also between
// digits; "." is the decimal point; one optional sign may lead; reading stops at the first other
// character. A text without a leading number gives 0.
double NumberInText(std::string_view text);

}  // namespace kv
