/*
 * Turns a compact device name into a SimConfig and answers lookups on the result. ParseSimName
 * fixes the model first, then cuts the rest at each '&' and hands one option at a time to
 * ReadOption, which passes a key it does not know to ReadFault. The config starts from its
 * defaults and an option overwrites its own part, while faults are appended in the order written.
 * Failures travel up as false or nullopt, with the reason going to the caller's error string when
 * there is one.
 */
#include "sim/sim_config.h"

#include <algorithm>
#include <charconv>

#include "base/number_text.h"

namespace kv {
namespace {

constexpr std::string_view kPrefix = "sim:";

bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) {
    *error = std::move(reason);
  }
  return false;
}

// Accepts a number only when from_chars consumes the whole text: "12x" and a value too large for
// int give nullopt. A minus sign is accepted, so callers check the lower bound themselves.
std::optional<int> ReadNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<Bytes> Unescape(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow: in "%4" i is 0 and 0 + 2 reaches the size 2, so it is rejected
    // before text[i + 2] is read.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = HexDigitValue(text[i + 1], HexLetters::kAnyCase);
    const int low = HexDigitValue(text[i + 2], HexLetters::kAnyCase);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    out += Char(static_cast<unsigned>(high * 16 + low));
    // Together with the loop's ++i this passes the whole escape, so decoded bytes are not looked
    // at again: "%2541" gives "%41".
    i += 2;
  }
  return out;
}

// "*" or numbers from 1, separated by commas. Empty result means every step.
std::optional<std::vector<int>> ReadSteps(std::string_view text) {
  if (text == "*") {
    return std::vector<int>{};
  }
  std::vector<int> steps;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma, npos - start still exceeds what is left and substr clips it. After
    // a trailing comma, as in "1,", start equals the size, the piece is empty and ReadNumber turns
    // it down.
    const auto number = ReadNumber(text.substr(start, comma - start));
    if (!number || *number < 1 || *number > kSimMaxStep) {
      return std::nullopt;
    }
    steps.push_back(*number);
    if (comma == std::string_view::npos) {
      return steps;
    }
    start = comma + 1;
  }
}

bool ReadLine(std::string_view value, LineSettings& line) {
  if (value.size() < 2) {
    return false;
  }
  // "4800E" splits into the parity 'E' and the number "4800". line is written only once both have
  // passed, with the letter in upper case.
  const char parity = value.back();
  const auto baud = ReadNumber(value.substr(0, value.size() - 1));
  if (!baud || (*baud != 2400 && *baud != 4800 && *baud != 9600 && *baud != 19200)) {
    return false;
  }
  if (parity != 'E' && parity != 'O' && parity != 'e' && parity != 'o') {
    return false;
  }
  line = LineSettings{*baud, parity == 'E' || parity == 'e' ? 'E' : 'O', 7, 1};
  return true;
}

bool ReadFault(std::string_view key, std::string_view value, SimConfig& config,
               std::string* error) {
  SimFault fault;
  std::string_view steps = value;
  std::optional<std::string_view> argument;
  // Only the first colon separates, so TEXT may hold more of them: "garbage=6:a:b" has steps "6"
  // and text "a:b".
  if (const auto colon = value.find(':'); colon != std::string_view::npos) {
    steps = value.substr(0, colon);
    argument = value.substr(colon + 1);
  }
  if (key == "silent") {
    fault.kind = SimFaultKind::kSilent;
  } else if (key == "refuse") {
    fault.kind = SimFaultKind::kRefuse;
  } else if (key == "drop") {
    fault.kind = SimFaultKind::kDrop;
  } else if (key == "openfail") {
    fault.kind = SimFaultKind::kOpenFail;
  } else if (key == "garbage") {
    fault.kind = SimFaultKind::kGarbage;
    fault.text = "X?#";
  } else if (key == "extra") {
    fault.kind = SimFaultKind::kExtra;
    fault.text = "K";
  } else if (key == "wait") {
    fault.kind = SimFaultKind::kNotYet;
  } else if (key == "delay") {
    fault.kind = SimFaultKind::kDelay;
  } else if (key == "badcheck") {
    fault.kind = SimFaultKind::kBadCheck;
  } else if (key == "corrupt") {
    fault.kind = SimFaultKind::kCorrupt;
  } else {
    return Fail(error, "unbekannte Angabe: " + std::string(key));
  }
  const auto step_list = ReadSteps(steps);
  if (!step_list) {
    return Fail(error, "ungültige Schritte in " + std::string(key) + "=" + std::string(value));
  }
  fault.steps = *step_list;
  const bool takes_text =
      fault.kind == SimFaultKind::kGarbage || fault.kind == SimFaultKind::kExtra;
  // These two kinds cannot do without a number, so a missing argument is an error here, whereas
  // garbage and extra keep the default text set above. 0 is a valid count.
  if (fault.kind == SimFaultKind::kNotYet || fault.kind == SimFaultKind::kDelay) {
    const bool wait = fault.kind == SimFaultKind::kNotYet;
    const int most = wait ? kSimMaxNotYet : kSimMaxDelayMs;
    const auto count = argument ? ReadNumber(*argument) : std::nullopt;
    if (!count || *count < 0 || *count > most) {
      return Fail(error, std::string(wait ? "wait verlangt SCHRITTE:ANZAHL"
                                          : "delay verlangt SCHRITTE:MS") +
                             ", höchstens " + std::to_string(most));
    }
    fault.count = *count;
  } else if (argument) {
    if (!takes_text) {
      return Fail(error, std::string(key) + " nimmt keinen Text");
    }
    const auto text = Unescape(*argument);
    if (!text) {
      return Fail(error, "ungültiges %XX in " + std::string(key));
    }
    if (text->size() > kSimMaxText) {
      return Fail(error,
                  "Text von " + std::string(key) + " länger als " + std::to_string(kSimMaxText));
    }
    fault.text = *text;
  }
  config.faults.push_back(std::move(fault));
  return true;
}

// Cuts at the first '=', so a value may contain others. A repeated line, level or values option
// replaces the earlier one. A literal '&' in a TEXT must be written "%26", because ParseSimName
// cuts the options before anything is unescaped.
bool ReadOption(std::string_view option, SimConfig& config, std::string* error) {
  const auto eq = option.find('=');
  if (eq == std::string_view::npos) {
    return Fail(error, "Angabe ohne '=': " + std::string(option));
  }
  const std::string_view key = option.substr(0, eq);
  const std::string_view value = option.substr(eq + 1);
  if (key == "line") {
    if (!ReadLine(value, config.line)) {
      return Fail(error, "ungültige Leitung (etwa 4800E): " + std::string(value));
    }
    return true;
  }
  if (key == "ident") {
    if (value != "none") {
      return Fail(error, "ident nimmt nur 'none'");
    }
    config.has_identity = false;
    return true;
  }
  if (key == "level") {
    const auto text = Unescape(value);
    if (!text) {
      return Fail(error, "ungültiges %XX in level");
    }
    if (text->size() > kSimMaxText) {
      return Fail(error, "level länger als " + std::to_string(kSimMaxText));
    }
    config.software_level = *text;
    return true;
  }
  if (key == "values") {
    auto values = ReadSimValues(std::string(value), error);
    if (!values) {
      return false;
    }
    config.values = std::move(*values);
    return true;
  }
  if (key == "mode") {
    if (value != "update") {
      return Fail(error, "mode nimmt nur 'update'");
    }
    config.starts_in_update_mode = true;
    return true;
  }
  return ReadFault(key, value, config, error);
}

}  // namespace

std::string_view DeviceType(SimModel model) {
  switch (model) {
    case SimModel::kKv1:
      return "KV 1";
    case SimModel::kKv2:
      return "KV 2";
    case SimModel::kModem:
      return "Modem";
    case SimModel::kKv3:
      break;
  }
  return "KV 3";
}

std::string_view DefaultSoftwareLevel(SimModel model) {
  switch (model) {
    case SimModel::kKv1:
      return "SW 1.07 14.03.97";
    case SimModel::kKv2:
      return "SW 2.31 02.11.01";
    case SimModel::kModem:
    case SimModel::kKv3:
      break;
  }
  return "SW 3.40 27.05.08";
}

bool SimFault::AppliesTo(int step) const {
  return steps.empty() || std::find(steps.begin(), steps.end(), step) != steps.end();
}

// The pointer refers into faults and lasts only as long as that vector is unchanged. Order decides
// between overlapping entries: with "extra=*:A&extra=3:B" step 3 gets "A".
const SimFault* FindFault(const std::vector<SimFault>& faults, SimFaultKind kind, int step) {
  for (const SimFault& fault : faults) {
    if (fault.kind == kind && fault.AppliesTo(step)) {
      return &fault;
    }
  }
  return nullptr;
}

Bytes SimConfig::Identity() const {
  Bytes out(DeviceType(model));
  out += ' ';
  out += software_level ? *software_level : Bytes(DefaultSoftwareLevel(model));
  return out;
}

// substr clips a short name instead of throwing, and the comparison is case-sensitive, so
// "SIM:KV3" does not count.
bool IsSimName(std::string_view name) {
  return name.substr(0, kPrefix.size()) == kPrefix;
}

std::optional<SimConfig> ParseSimName(std::string_view name, bool require_prefix,
                                      std::string* error) {
  if (IsSimName(name)) {
    name.remove_prefix(kPrefix.size());
  } else if (require_prefix) {
    Fail(error, "kein sim:-Name");
    return std::nullopt;
  }
  const std::size_t query = name.find('?');
  std::string model(name.substr(0, query));
  // Converts ASCII letters only and so does not depend on the locale; option keys stay as written
  // and must be lower case.
  std::transform(model.begin(), model.end(), model.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  SimConfig config;
  if (model == "KV1") {
    config.model = SimModel::kKv1;
  } else if (model == "KV2") {
    config.model = SimModel::kKv2;
  } else if (model == "KV3") {
    config.model = SimModel::kKv3;
  } else if (model == "MODEM") {
    config.model = SimModel::kModem;
    // Set before the options are read, so that a line option can still override it.
    config.line = LineSettings{9600, 'O', 7, 1};
  } else {
    Fail(error, "unbekanntes Modell (KV1, KV2, KV3 oder MODEM): " + model);
    return std::nullopt;
  }
  if (query == std::string_view::npos) {
    return config;
  }
  std::string_view options = name.substr(query + 1);
  while (true) {
    const std::size_t amp = options.find('&');
    // With no '&' left, amp is npos and substr takes the whole rest. An empty option, as after
    // "KV3?" or a trailing '&', has no '=' and fails the name.
    if (!ReadOption(options.substr(0, amp), config, error)) {
      return std::nullopt;
    }
    if (amp == std::string_view::npos) {
      return config;
    }
    options.remove_prefix(amp + 1);
  }
}

}  // namespace kv
