/*
 * Turns the argument list into a CommandLine and builds the help texts, both from the same two
 * tables: the global options here and the command rows from ToolCommands(). Parsing takes two
 * passes. The first only finds the command, because its row is needed to know which other options
 * exist and which of them take a value; the second sorts each argument into global choices,
 * values, flags or positionals. Parsing stops at the first wrong use and returns its text in
 * `problem`, so callers must look there before trusting the rest. The help functions send their
 * paragraphs through WrapText, which counts characters and not bytes.
 */
#include "kvtool/command_line.h"

#include <algorithm>
#include <sstream>

namespace kv {
namespace {

// A global option: how it is written, its line of help, and what it sets.
struct GlobalOption {
  ToolOption option;
  const char* help;
  // Called only after the parser has checked the value; an option without one gets an empty
  // string, which its function ignores.
  void (*take)(GlobalChoices& choices, const std::string& value);
};

const GlobalOption kGlobalOptions[] = {
    {{"port", "P"},
     "Schnittstelle: COM1..COM4 (über KVPORTS.CFG), ein Gerätepfad wie /dev/ttyUSB0 oder "
     "sim:KV3 für die simulierte Kelvane. Ohne --port gilt der COM-Port aus KV.CFG.",
     [](GlobalChoices& c, const std::string& value) { c.port = value; }},
    {{"trace", "DATEI", true},
     "Zeichnet jedes Byte auf der Leitung mit seiner Zeit in DATEI auf (ersetzt eine alte "
     "Datei); lesen mit \"kvtool trace show DATEI\", abspielen mit \"kelvane-sim --replay "
     "DATEI\".",
     [](GlobalChoices& c, const std::string& value) { c.trace = value; }},
    {{"yes"},
     "Rückfragen mit OK beantworten (ohne --yes und ohne Terminal: Abbrechen).",
     [](GlobalChoices& c, const std::string&) { c.yes = true; }},
    {{"help"},
     "Diese Hilfe; nach einem Befehl die Hilfe dieses Befehls.",
     [](GlobalChoices& c, const std::string&) { c.help = true; }},
    {{"version"},
     "Programmname und Versionsnummer.",
     [](GlobalChoices& c, const std::string&) { c.version = true; }},
};

// Short spellings of long options.
struct ShortOption {
  const char* spelling;
  const char* name;
};
const ShortOption kShortOptions[] = {{"-h", "help"}};

const GlobalOption* FindGlobal(const std::string& name) {
  for (const GlobalOption& g : kGlobalOptions) {
    if (name == g.option.name) {
      return &g;
    }
  }
  return nullptr;
}

const ToolOption* FindOption(const ToolCommand* command, const std::string& name) {
  if (command == nullptr) {
    return nullptr;
  }
  for (const ToolOption& o : command->options) {
    if (name == o.name) {
      return &o;
    }
  }
  return nullptr;
}

// A lone "-" is no option and passes as a positional. "--" does count as one, so callers have to
// test for it first.
bool IsOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// An option argument taken apart: its long name ("" for an unknown short one), and its value
// when written with "=".
struct OptionArg {
  std::string name;
  std::optional<std::string> value;
};

// Splits at the first "=" only: "--port=a=b" gives the name "port" and the value "a=b". "--out="
// gives an empty value, which differs from none: the next argument is then not taken as the value.
OptionArg TakeApart(const std::string& arg) {
  for (const ShortOption& s : kShortOptions) {
    if (arg == s.spelling) {
      return {s.name, std::nullopt};
    }
  }
  if (arg.rfind("--", 0) != 0) {
    return {};
  }
  const std::size_t equals = arg.find('=');
  if (equals == std::string::npos) {
    return {arg.substr(2), std::nullopt};
  }
  return {arg.substr(2, equals - 2), arg.substr(equals + 1)};
}

// The index of the command name: the first positional that is no value of a global option.
std::optional<std::size_t> CommandIndex(const std::vector<std::string>& args) {
  // Only global options can be looked up at this point, since the command is not known yet. In
  // "--port COM1 probe" the index moves past COM1 and the result is 2; in "--port=COM1 probe"
  // nothing is skipped and it is 1.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      return i + 1 < args.size() ? std::optional<std::size_t>(i + 1) : std::nullopt;
    }
    if (!IsOption(args[i])) {
      return i;
    }
    const OptionArg option = TakeApart(args[i]);
    const GlobalOption* global = FindGlobal(option.name);
    if (global != nullptr && global->option.value != nullptr && !option.value) {
      ++i;
    }
  }
  return std::nullopt;
}

// Counts the bytes that do not continue a UTF-8 character (those not of the form 10xxxxxx), so
// "für" has four bytes but counts as 3. Padding and wrapping by bytes would misplace the columns
// of German text.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string OptionSpelling(const ToolOption& option) {
  std::string text = std::string("--") + option.name;
  if (option.value != nullptr) {
    text += std::string(" ") + option.value;
  }
  return text;
}

// The lines of a usage text: alternatives are separated by newlines.
std::vector<std::string> UsageAlternatives(const char* usage) {
  std::vector<std::string> lines;
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

const ToolCommand* FindCommand(const std::string& name) {
  for (const ToolCommand& c : ToolCommands()) {
    if (name == c.name) {
      return &c;
    }
  }
  return nullptr;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // An unknown command returns before any option is read, so even a --help beside it leaves
  // global.help false.
  const std::optional<std::size_t> command_at = CommandIndex(args);
  if (command_at) {
    line.command_name = args[*command_at];
    line.command = FindCommand(line.command_name);
    if (line.command == nullptr) {
      line.problem = "kvtool: unbekannter Befehl: " + line.command_name;
      return line;
    }
  }
  const std::string command_prefix =
      line.command != nullptr ? "kvtool " + line.command_name + ": " : "kvtool: ";
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested before the "--" and option checks, because a command named after "--" must not land
    // among the positionals either.
    if (command_at && i == *command_at) {
      continue;
    }
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (options_ended || !IsOption(arg)) {
      line.args.positionals.push_back(arg);
      continue;
    }
    OptionArg option = TakeApart(arg);
    const GlobalOption* global = FindGlobal(option.name);
    // The global table wins, so a command option with the same name as a global one would never
    // reach its command.
    const ToolOption* known =
        global != nullptr ? &global->option : FindOption(line.command, option.name);
    const std::string prefix = global != nullptr ? "kvtool: " : command_prefix;
    if (known == nullptr) {
      // Cut at "=", so that the message names the option without its value; without "=" find gives
      // npos and substr keeps the whole argument.
      line.problem = "kvtool: unbekannte Option: " + arg.substr(0, arg.find('='));
      return line;
    }
    if (known->value == nullptr && option.value) {
      line.problem = prefix + "--" + option.name + " nimmt keinen Wert";
      return line;
    }
    if (known->value != nullptr && !option.value) {
      if (i + 1 >= args.size()) {
        line.problem = prefix + "--" + option.name + " braucht einen Wert";
        return line;
      }
      // The next argument is taken as it stands, even when it starts with "-". The increment keeps
      // the loop from reading it again.
      option.value = args[++i];
    }
    // Relies on the tables: an option marked as a file must also name a value, since only then do
    // the checks above guarantee that option.value is set.
    if (known->file && option.value->empty()) {
      line.problem = prefix + "leerer Dateiname für --" + option.name;
      return line;
    }
    if (global != nullptr) {
      global->take(line.global, option.value.value_or(""));
    } else if (option.value) {
      // Given twice, an option keeps its last value.
      line.args.values[option.name] = *option.value;
    } else {
      line.args.flags.insert(option.name);
    }
  }
  // Skipped when help is asked for, so an empty name does not stand in the way of the help text.
  if (line.command != nullptr && !line.global.help) {
    const std::vector<std::string>& given = line.args.positionals;
    // The smaller count bounds both lists. Too few or too many positionals are no problem here;
    // the run functions check the number themselves.
    const std::size_t named = std::min(given.size(), line.command->files.size());
    for (std::size_t k = 0; k < named; ++k) {
      if (given[k].empty()) {
        line.problem = command_prefix + "leerer Dateiname für " + line.command->files[k];
        return line;
      }
    }
  }
  return line;
}

// Reads word by word, so runs of blanks and newlines in the text collapse to single blanks. With
// width 10, first "A: " and rest four blanks, "foo barbaz" gives "A: foo" (6 used, and 6 + 1 + 6
// exceeds 10) and then "barbaz" behind its indent. A text without words still gives one line
// holding `first`.
std::string WrapText(const std::string& text, const std::string& first, const std::string& rest,
                     std::size_t width) {
  std::string out;
  std::string current = first;
  std::size_t used = Characters(first);
  bool empty_line = true;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const std::size_t length = Characters(word);
    // A line without a word is never broken off, so an overlong word goes out on its own without
    // an empty line before it.
    if (!empty_line && used + 1 + length > width) {
      out += current + "\n";
      current = rest;
      used = Characters(rest);
      empty_line = true;
    }
    if (!empty_line) {
      current += ' ';
      ++used;
    }
    current += word;
    used += length;
    empty_line = false;
  }
  return out + current + "\n";
}

std::string UsageText(const ToolCommand* command) {
  if (command == nullptr) {
    return "Aufruf: kvtool [Optionen] BEFEHL [Argumente]\n";
  }
  std::string out;
  bool first = true;
  for (const std::string& alternative : UsageAlternatives(command->usage)) {
    // Both leads are 8 characters wide, so "kvtool" stands in the same column for each
    // alternative; continued lines are indented by 12.
    out += WrapText("kvtool " + alternative, first ? "Aufruf: " : "  oder: ", "            ");
    first = false;
  }
  return out;
}

std::string OverviewHelp() {
  std::string out =
      "kvtool – Wartung Kelvane auf der Kommandozeile\n"
      "\n"
      "Aufruf: kvtool [Optionen] BEFEHL [Argumente]\n"
      "        kvtool help BEFEHL oder kvtool BEFEHL --help: die Hilfe eines Befehls\n"
      "\n"
      "Optionen:\n";
  std::size_t column = 0;
  for (const GlobalOption& g : kGlobalOptions) {
    column = std::max(column, Characters(OptionSpelling(g.option)));
  }
  // Two blanks before the option, the widest spelling, three blanks after it. The widest is
  // "--trace DATEI" with 13 characters, so the help texts start after 18.
  const std::string indent(2 + column + 3, ' ');
  for (const GlobalOption& g : kGlobalOptions) {
    std::string head = "  " + OptionSpelling(g.option);
    // Cannot go below zero, because no head is longer than 2 + column. "  --port P" has 10
    // characters and gets 8 blanks.
    head += std::string(indent.size() - Characters(head), ' ');
    out += WrapText(g.help, head, indent);
  }
  out +=
      "\n"
      "Einstellungen werden wie im Programm aus KV.CFG im Arbeitsverzeichnis gelesen.\n"
      "\n"
      "Befehle:\n";
  for (const ToolCommand& c : ToolCommands()) {
    for (const std::string& alternative : UsageAlternatives(c.usage)) {
      out += WrapText(alternative, "  ", "        ");
    }
    out += WrapText(c.summary, "      ", "      ");
  }
  out += "\nRückgabewert: 0 Erfolg, 1 Fehler, 2 falscher Aufruf.\n";
  return out;
}

std::string CommandHelp(const ToolCommand& command) {
  std::string globals;
  for (const GlobalOption& g : kGlobalOptions) {
    globals += (globals.empty() ? "" : ", ") + OptionSpelling(g.option);
  }
  return UsageText(&command) + "\n" + WrapText(command.summary, "", "") + "\n" +
         WrapText("Globale Optionen: " + globals + " (siehe kvtool --help).", "", "");
}

}  // namespace kv
