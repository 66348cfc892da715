#pragma once
// The texts the modem window shows in its message boxes and its traffic box (UTF-8, line breaks
// CR LF). Control captions stay with their controls.

#include <string>
#include <string_view>

#include "link/link_texts.h"

namespace kv::modem_texts {

inline constexpr std::string_view kNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";
// A port that could not be opened when the window loaded, by its ComPort field.
inline std::string PortUnavailable(std::string_view com_port) {
  return link_texts::PortFailure(com_port) +
         "\r\nOhne geöffnete Schnittstelle kann nichts an das Modem gesendet werden.";
}
inline constexpr std::string_view kDtrRefused =
    "DTR lässt sich an dieser Schnittstelle nicht schalten: Sendebefehl abgebrochen!";

// The field checks, in the order they are made.
inline constexpr std::string_view kAkzWrong = "Das Feld AKZ muss drei Ziffern enthalten!";
inline constexpr std::string_view kDateWrong = "Das Feld Datum muss sechs Ziffern enthalten!";
inline constexpr std::string_view kTimeWrong = "Das Feld Uhrzeit muss vier Ziffern enthalten!";
inline constexpr std::string_view kMstWrong = "Das Feld MST-Nr. muss acht Ziffern enthalten!";
inline constexpr std::string_view kMstRange =
    "Warnung: Wertebereichsüberschreitung MST-Nr. (00000000...16777215)!";
inline constexpr std::string_view kParWrong = "Das Feld Parameter muss vier Ziffern enthalten!";
inline constexpr std::string_view kParRange =
    "Warnung: Wertebereichsüberschreitung Parameter (0000...0999)!";
inline constexpr std::string_view kRatingTooLong = "Bewertungszeichen zu lang!";
inline constexpr std::string_view kRatingWrong =
    "Warnung: Falsches Bewertungszeichen (keines oder s, f, ?, T,# oder leer)!";
inline constexpr std::string_view kValueWrong =
    "Das Feld Messwert muss ein Vorzeichen und 4 Ziffern enthalten (. und # sind erlaubt)!";

}  // namespace kv::modem_texts
