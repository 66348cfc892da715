// kvtool's manners: help per command, wrong use named, every help line within 80 columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "kvtool/command_line.h"
#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// Checks how kvtool reads its arguments and what it says about them: help, wrong use, wrapping and
// the parser itself. Most tests hand an argument list to an in-process kvtool and compare status,
// output and error text. Wrong use is kept in tables whose rows go through ExpectWrongUse, which
// also makes sure that no port was opened and no KV.CFG came into being. WrapText and
// ParseCommandLine are called directly where the printed text alone would not show enough.
std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line) {
    // Counts each byte except UTF-8 continuation bytes, whose top two bits are 10. "ü" is C3 BC:
    // C3 masked gives C0 and counts, BC masked gives 80 and does not, so the letter is one column.
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

// Uses EXPECT rather than ASSERT, so one run reports every line that is too long; what says which
// help it came from.
void ExpectLinesWithin80(const std::string& text, const std::string& what) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_LE(Columns(line), 80u) << what << ": " << line;
  }
}

TEST(KvtoolHelp, EachCommandHasItsOwnHelpBothWays) {
  // Walks the program's own command table, so a command added there is tested without a change
  // here.
  for (const ToolCommand& command : ToolCommands()) {
    SCOPED_TRACE(command.name);
    test::InProcessKvtool kvtool;
    const auto asked = kvtool.Run({"help", command.name});
    const auto flagged = kvtool.Run({command.name, "--help"});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(flagged.status, 0) << flagged.err;
    EXPECT_EQ(asked.out, flagged.out);
    EXPECT_EQ(asked.err, "");
    // rfind with position 0 can match only at the very start, so this asks whether the help begins
    // with the command's usage.
    EXPECT_EQ(asked.out.rfind(std::string("Aufruf: kvtool ") + command.name, 0), 0u) << asked.out;
    // That command's help alone: one usage, not the overview.
    EXPECT_EQ(asked.out.find("Aufruf:", 1), std::string::npos) << asked.out;
    EXPECT_EQ(asked.out.find("Befehle:"), std::string::npos);
    EXPECT_TRUE(kvtool.opened.empty());
    EXPECT_FALSE(asked.kv_cfg);
  }
}

TEST(KvtoolHelp, EveryLineOfEveryHelpFitsIn80Columns) {
  test::InProcessKvtool kvtool;
  const auto overview = kvtool.Run({"--help"});
  EXPECT_EQ(overview.out, kvtool.Run({"help"}).out);
  ExpectLinesWithin80(overview.out, "--help");
  for (const ToolCommand& command : ToolCommands()) {
    ExpectLinesWithin80(kvtool.Run({"help", command.name}).out, command.name);
  }
  // The usage shown on wrong use as well.
  ExpectLinesWithin80(kvtool.Run({"modem"}).err, "modem");
  ExpectLinesWithin80(kvtool.Run({"query", "P", "--akz"}).err, "query");
}

TEST(KvtoolHelp, WrapTextBreaksAtBlanksAndCountsCharacters) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string wrapped;
  };
  // The width includes the prefix: at 11, "> eins zwei" is 2 + 9 columns and just fits, while ">
  // eins zweii" would be 12 and breaks before the second word. Continuation lines get the second
  // prefix, two blanks.
  const Case cases[] = {
      {"eins zwei drei", 80, "> eins zwei drei\n"},
      {"eins zwei drei", 11, "> eins zwei\n  drei\n"},
      // Exactly the width fits; one more character moves the word.
      {"eins zwei", 11, "> eins zwei\n"},
      {"eins zweii", 11, "> eins\n  zweii\n"},
      // Umlauts count as one column each.
      {"Rückgabewert Übertragung", 16, "> Rückgabewert\n  Übertragung\n"},
      // A word longer than the line stands alone.
      {"a /dev/serial/by-id/usb-FTDI b", 10, "> a\n  /dev/serial/by-id/usb-FTDI\n  b\n"},
      {"  viele   Blanks  ", 80, "> viele Blanks\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, "> ", "  ", c.width), c.wrapped) << c.text;
  }
}

// One row of a wrong-use table. says is the complete first line without its newline; usage may
// stop anywhere in its line.
struct WrongUse {
  std::vector<std::string> args;
  std::string says;   // the first line of the error output
  std::string usage;  // the start of the usage line that follows it
};

// Every row gets a kvtool of its own, so opened ports or files of one row cannot be mistaken for
// those of the next.
void ExpectWrongUse(const WrongUse& c) {
  SCOPED_TRACE(testing::PrintToString(c.args));
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run(c.args);
  EXPECT_EQ(r.status, 2);
  // Without a newline in the text, find gives npos, npos + 1 wraps to 0 and the empty substring
  // fails the comparison instead of throwing.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.says + "\n") << r.err;
  // The usage has to follow the first line directly: the newline before it must be the first one
  // in the text.
  EXPECT_EQ(r.err.find("\n" + c.usage), r.err.find('\n')) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(kvtool.opened.empty());
  EXPECT_FALSE(r.kv_cfg);
}

TEST(KvtoolWrongUse, UnknownOptionsAndMissingValuesAreNamed) {
  // The prefix tells whose option it is: a missing value is reported as "kvtool:" for the global
  // --port but as "kvtool query:" for --akz. The usage is that of the command as soon as one is
  // found, even if the bad option stands before it, as in the third row.
  const WrongUse cases[] = {
      {{"--frobnicate"},
       "kvtool: unbekannte Option: --frobnicate",
       "Aufruf: kvtool [Optionen] BEFEHL"},
      {{"probe", "--frobnicate"},
       "kvtool: unbekannte Option: --frobnicate",
       "Aufruf: kvtool probe"},
      {{"--frobnicate=3", "probe"},
       "kvtool: unbekannte Option: --frobnicate",
       "Aufruf: kvtool probe"},
      {{"check", "a.mes", "-x"}, "kvtool: unbekannte Option: -x", "Aufruf: kvtool check DATEI"},
      // Another command's option is unknown here.
      {{"probe", "--count", "3"}, "kvtool: unbekannte Option: --count", "Aufruf: kvtool probe"},
      {{"probe", "--port"}, "kvtool: --port braucht einen Wert", "Aufruf: kvtool probe"},
      {{"query", "P", "--akz"}, "kvtool query: --akz braucht einen Wert", "Aufruf: kvtool query"},
      {{"power", "--count"}, "kvtool power: --count braucht einen Wert", "Aufruf: kvtool power"},
      {{"probe", "--yes=ja"}, "kvtool: --yes nimmt keinen Wert", "Aufruf: kvtool probe"},
      {{"query", "P", "--log=1"}, "kvtool query: --log nimmt keinen Wert", "Aufruf: kvtool query"},
      {{"modem", "dtr", "--akz", "012"},
       "kvtool modem dtr: --akz gehört nicht zu dtr",
       "Aufruf: kvtool modem clock"},
      {{"help", "gibtesnicht"},
       "kvtool help: unbekannter Befehl: gibtesnicht",
       "Aufruf: kvtool help"},
  };
  for (const WrongUse& c : cases) {
    ExpectWrongUse(c);
  }
}

TEST(KvtoolWrongUse, EmptyFileNamesAreNamed) {
  // With several empty names the first one is reported: three empty ones name MES, and an empty
  // second one names PAR. "--out" with an empty argument and "--out=" must give the same message.
  const WrongUse cases[] = {
      {{"upload-tables", "", "", ""},
       "kvtool upload-tables: leerer Dateiname für MES",
       "Aufruf: kvtool upload-tables"},
      {{"upload-tables", "a.mes", "", "c.zuo"},
       "kvtool upload-tables: leerer Dateiname für PAR",
       "Aufruf: kvtool upload-tables"},
      {{"update-program", "", "--yes"},
       "kvtool update-program: leerer Dateiname für DATEI",
       "Aufruf: kvtool update-program"},
      {{"pack", "", "X"}, "kvtool pack: leerer Dateiname für QUELLE", "Aufruf: kvtool pack"},
      {{"pack", "X", ""}, "kvtool pack: leerer Dateiname für ZIEL", "Aufruf: kvtool pack"},
      {{"program", ""}, "kvtool program: leerer Dateiname für DATEI", "Aufruf: kvtool program"},
      {{"check", "a.mes", "--out", ""},
       "kvtool check: leerer Dateiname für --out",
       "Aufruf: kvtool check"},
      {{"check", "a.mes", "--out="},
       "kvtool check: leerer Dateiname für --out",
       "Aufruf: kvtool check"},
      {{"query", "Z", "--mes", ""},
       "kvtool query: leerer Dateiname für --mes",
       "Aufruf: kvtool query"},
      {{"image", "a", "b", "c", "--layout", "text", "--out", "x", "--linked", ""},
       "kvtool image: leerer Dateiname für --linked",
       "Aufruf: kvtool image"},
  };
  for (const WrongUse& c : cases) {
    ExpectWrongUse(c);
  }
}

TEST(KvtoolCommandLine, DoubleDashEndsTheOptions) {
  test::InProcessKvtool kvtool;
  // The name starts with a dash on purpose: without "--" it would be taken for an option, as "-x"
  // is in the table of wrong use.
  std::filesystem::copy_file(KV_TEST_DATA_DIR "/tables/good.mes", kvtool.dir.File("-good.mes"));
  const auto r = kvtool.Run({"check", "--", "-good.mes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "O.K.\n");
  // Before the command as well: the first word after it is the command, the rest positionals.
  const auto before = kvtool.Run({"--", "check", "-good.mes"});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out, "O.K.\n");
}

TEST(KvtoolCommandLine, OnlyGlobalOptionsTakeAValueBeforeTheCommand) {
  const CommandLine line = ParseCommandLine({"--port", "COM2", "--count", "3", "power"});
  // "--count" is no global option, so "3" is taken for the command: said as such.
  EXPECT_EQ(line.problem, "kvtool: unbekannter Befehl: 3");
  // Mixes the accepted forms: a global flag before the command, a flag of the command before its
  // positional, and a value joined with "=". --log takes no value, so "P" after it must remain a
  // positional.
  const CommandLine flags = ParseCommandLine({"--yes", "query", "--log", "P", "--akz=012"});
  EXPECT_EQ(flags.problem, "");
  // ASSERT, because the next line reads through the pointer.
  ASSERT_NE(flags.command, nullptr);
  EXPECT_STREQ(flags.command->name, "query");
  EXPECT_TRUE(flags.global.yes);
  EXPECT_TRUE(flags.args.Flag("log"));
  EXPECT_EQ(flags.args.positionals, std::vector<std::string>{"P"});
  EXPECT_EQ(flags.args.Value("akz"), "012");
}

}  // namespace
}  // namespace kv
