#pragma once
// The texts the data exchange window shows in its message boxes and its fields (UTF-8). Control
// captions stay with their controls.

#include <string_view>

namespace kv::exchange_texts {

inline constexpr std::string_view kZFieldsMissing =
    "Parameter und Messstellennummer müssen einen eingegeben sein!";
inline constexpr std::string_view kJFieldsMissing =
    "Mindestens eines der drei Felder - Amtskennzeichen, Parameter oder Messstellennummer - "
    "muss einen Eintrag enthalten!";
inline constexpr std::string_view kAkzWrong =
    "Das Feld  > Amtskennzeichen <  muss leer sein oder drei Ziffern enthalten!";
inline constexpr std::string_view kParWrong =
    "Das Feld  > Parameter <  muss leer sein oder vier Ziffern enthalten!";
inline constexpr std::string_view kMstWrong =
    "Das Feld  > Messstellennummer <  muss leer sein oder acht Ziffern enthalten!";
inline constexpr std::string_view kAkzNotice =
    "Hinweis: Amtskennzeichen ist redundant und wird deshalb von der Kelvane nicht "
    "ausgewertet!";
inline constexpr std::string_view kLoading = "Messstellentabelle wird geladen ...";
// A measuring-point file that cannot be read gets the table window's text
// (tables_texts::TableReadFailed).

}  // namespace kv::exchange_texts
