// The queries of dialogue mode: measured values by point and parameter ("Z"), a selection of
// them ("J"), all of them ("P"), and the device's time ("T").
//
// Requests "Z" and "J" carry 18 characters of fields and a CR: office code (3, or blanks), a
// blank, point number (8, or blanks), ": " (or blanks), parameter (4, or blanks). An entry of a
// reply is 23 characters: point number, ": ", parameter, a blank, the rating mark, a blank, the
// 5-character value, a blank; each entry is a frame ended by CR. The first frame starts with the
// request's letter, which the display skips. A reply of several frames ends with the frame
// "E" + CR; a "Z" reply, and a "J" reply to both a point and a parameter, is one frame without
// it. A single-frame query that matches nothing is answered "R"; malformed fields are refused.
// The office code only matters when no point number is given: the point names its office.
#include <cstdio>
#include <ctime>

#include "base/clock.h"
#include "sim/sim_device.h"

namespace kv {
namespace {

constexpr std::size_t kFieldsRequest = 20;

bool Blanks(const Bytes& text) {
  return text.find_first_not_of(' ') == Bytes::npos;
}

bool DigitsOrBlanks(const Bytes& text) {
  if (Blanks(text)) {
    return true;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The fields of a "Z" or "J" request; empty ones are "" (any).
struct Selection {
  Bytes office;
  Bytes point;
  Bytes parameter;
};

std::optional<Selection> ReadSelection(const Bytes& request) {
  if (request.size() != kFieldsRequest || request[4] != ' ' || request[19] != kCR) {
    return std::nullopt;
  }
  Selection s{request.substr(1, 3), request.substr(5, 8), request.substr(15, 4)};
  const Bytes colon = request.substr(13, 2);
  if (!DigitsOrBlanks(s.office) || !DigitsOrBlanks(s.point) || !DigitsOrBlanks(s.parameter)) {
    return std::nullopt;
  }
  // The ": " belongs to a point number; blanks stand in for both.
  if (Blanks(s.point) ? colon != "  " && colon != ": " : colon != ": ") {
    return std::nullopt;
  }
  for (Bytes* field : {&s.office, &s.point, &s.parameter}) {
    if (Blanks(*field)) {
      field->clear();
    }
  }
  return s;
}

bool Selects(const Selection& s, const SimValue& v) {
  if (!s.point.empty()) {
    if (v.point != s.point) {
      return false;
    }
  } else if (!s.office.empty() && v.office != s.office) {
    return false;
  }
  return s.parameter.empty() || v.parameter == s.parameter;
}

}  // namespace

const std::vector<SimValue>& SimDevice::Values() const {
  return config_.values ? *config_.values : DefaultSimValues();
}

Bytes SimDevice::ValueEntry(std::size_t index) const {
  const SimValue& v = Values()[index];
  return v.point + ": " + v.parameter + " " + v.mark + " " +
         DriftedValue(v.value, queries_served_, index) + " ";
}

SimDevice::Reply SimDevice::ValueReply(char letter, const std::vector<std::size_t>& chosen,
                                       bool multi_frame) {
  Bytes frames;
  if (!multi_frame) {
    frames = chosen.empty() ? Bytes("R") : letter + ValueEntry(chosen.front()) + kCR;
  } else {
    for (const std::size_t index : chosen) {
      frames += (frames.empty() ? Bytes(1, letter) : Bytes()) + ValueEntry(index) + kCR;
    }
    frames += Bytes("E") + kCR;
  }
  ++queries_served_;
  return {{0.0, frames}};
}

SimDevice::Reply SimDevice::HandleValueQuery(double /*time*/, const Bytes& request) {
  const std::optional<Selection> s = ReadSelection(request);
  const char letter = request[0];
  if (!s || (letter == 'Z' && (s->point.empty() || s->parameter.empty())) ||
      (letter == 'J' && s->office.empty() && s->point.empty() && s->parameter.empty())) {
    return {{0.0, Refusal()}};
  }
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < Values().size(); ++i) {
    if (Selects(*s, Values()[i])) {
      chosen.push_back(i);
    }
  }
  const bool single = letter == 'Z' || (!s->point.empty() && !s->parameter.empty());
  return ValueReply(letter, chosen, !single);
}

SimDevice::Reply SimDevice::HandleCollectiveQuery(double /*time*/, const Bytes& /*request*/) {
  std::vector<std::size_t> all(Values().size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i] = i;
  }
  return ValueReply('P', all, true);
}

SimDevice::Reply SimDevice::HandleTimeQuery(double /*time*/, const Bytes& /*request*/) {
  // The device's clock is the machine's.
  const std::tm local = LocalTimeAt(std::time(nullptr));
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
  return {{0.0, "T" + Bytes(text) + kCR}};
}

}  // namespace kv
