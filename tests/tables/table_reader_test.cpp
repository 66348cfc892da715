/*
 * Checks the path from the raw bytes of a table file to the controls and fields that a parser
 * works on. Loading first turns the line ends into single CRs; the reader then steps through that
 * text, with NextControl finding a character between two slashes and ReadField taking the quoted
 * text directly behind it. The reader's position and line count are shared by these calls, so
 * their order decides what is found and which line an error names. The last test runs the whole
 * chain through the measuring-point parser.
 */
#include "tables/table_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/errors.h"
#include "table_fixtures.h"
#include "tables/mes_table.h"

namespace kv {
namespace {

using test::B;
using test::TableText;

class TableReaderTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  test::RecordingUi ui{clock};
};

TEST(TableText, LinesEndAtCrOrCrLfAndEveryLineGetsOneCr) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
  };
  // An LF is dropped only when it directly follows a CR. In the last case the first LF belongs to
  // the CR, and the second starts a new line that holds nothing but itself, which gives "\n\r". A
  // final line without a break gets its CR too, while an empty file stays empty and does not
  // become one empty line.
  const Case cases[] = {
      {"empty file", "", ""},
      {"CR LF ends", "a\r\nb\r\n", "a\rb\r"},
      {"last line without break", "a\r\nb", "a\rb\r"},
      {"lone CR ends a line", "a\rb\r", "a\rb\r"},
      {"lone LF belongs to the line", "a\nb\r\n", "a\nb\r"},
      {"empty lines count", "\r\n\r\nx\r\n", "\r\rx\r"},
      {"CR CR LF is two lines", "a\r\r\nb", "a\r\rb\r"},
      {"LF after the last CR", "a\r\n\n", "a\r\n\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableTextOf(c.file), c.text) << c.name;
  }
}

TEST(TableText, LoadsTheFileBytesUnchangedAndFailsForAMissingFile) {
  test::TempDir dir;
  const std::string path = dir.File("t.mes");
  {
    // Binary mode keeps the CR LF pairs as written, and the block closes the file so that its
    // bytes are on disk before it is loaded.
    std::ofstream file(path, std::ios::binary);
    file << "/S/\"\xD6l\"\r\nzwei\r\n\xFF";
  }
  EXPECT_EQ(LoadTableText(path), "/S/\"\xD6l\"\rzwei\r\xFF\r");
  EXPECT_THROW(LoadTableText(dir.File("fehlt.mes")), FileError);
}

TEST(TableText, ReadErrorsAndFilesBeyondTheBoundAreFailures) {
  test::TempDir dir;
  // The bound itself is still allowed and one byte more is not. The loaded text is one character
  // longer than the file, because the CR added to the last line does not count towards the bound.
  const std::string at_bound(kMaxTableFileSize, ' ');
  {
    std::ofstream file(dir.File("bound.mes"), std::ios::binary);
    file << at_bound;
  }
  {
    std::ofstream file(dir.File("over.mes"), std::ios::binary);
    file << at_bound << ' ';
  }
  EXPECT_EQ(LoadTableText(dir.File("bound.mes")), at_bound + "\r");
  EXPECT_THROW(LoadTableText(dir.File("over.mes")), FileError);
  // EIO: what was read before it is no table text.
  EXPECT_THROW(LoadTableText("/proc/self/mem"), FileError);
  // This device never reaches an end and reports no useful size, so the load has to count while it
  // reads.
  EXPECT_THROW(LoadTableText("/dev/zero"), FileError);
}

// The result is the whole text or nothing: digits are not picked out of a mixed text. An empty
// input and a refused one both give "", so a caller cannot tell them apart by the result.
TEST(DigitsOnlyTest, KeepsAllDigitTextsOnly) {
  EXPECT_EQ(DigitsOnly("0123456789"), "0123456789");
  EXPECT_EQ(DigitsOnly("0"), "0");
  EXPECT_EQ(DigitsOnly(""), "");
  EXPECT_EQ(DigitsOnly("12a4"), "");
  EXPECT_EQ(DigitsOnly(" 123"), "");
  EXPECT_EQ(DigitsOnly("12 3"), "");
  EXPECT_EQ(DigitsOnly("-123"), "");
}

TEST_F(TableReaderTest, ControlsAndFieldsAreScannedInOrder) {
  TableReader reader("Kommentar /S/\"abc\" mehr /T/\"x y\"/E/", ui);
  EXPECT_EQ(reader.NextControl(), 'S');
  EXPECT_EQ(reader.ReadField(), "abc");
  EXPECT_EQ(reader.NextControl(), 'T');
  EXPECT_EQ(reader.ReadField(), "x y");
  EXPECT_EQ(reader.NextControl(), 'E');
  // Past the text the end marker reads as the control '*'.
  EXPECT_EQ(reader.NextControl(), '*');
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TableReaderTest, AnyCharacterBetweenTwoSlashesIsAControl) {
  // The first control takes characters 1 to 3. The third slash then opens "/ /", and the last
  // slash of that opens the next "/ /", so 7 characters hold three controls.
  TableReader reader("/// / /", ui);
  EXPECT_EQ(reader.NextControl(), '/');
  // The closing slash of a control can open the next one.
  EXPECT_EQ(reader.NextControl(), ' ');
  EXPECT_EQ(reader.NextControl(), ' ');
  EXPECT_EQ(reader.NextControl(), '*');
}

TEST_F(TableReaderTest, LinesAreCountedByTheScanButACrControlIsNoLineBreak) {
  TableReader reader(TableText({"eins", "", "/A/ /", "/", "/E/"}), ui);
  EXPECT_EQ(reader.NextControl(), 'A');
  EXPECT_EQ(reader.Line(), 3u);
  EXPECT_EQ(reader.NextControl(), ' ');
  EXPECT_EQ(reader.NextControl(), '\r');  // "/" at the end of line 3, "/" on line 4
  EXPECT_EQ(reader.Line(), 3u);
  EXPECT_EQ(reader.NextControl(), '\r');  // line 4's "/" and line 5's "/"
  EXPECT_EQ(reader.Line(), 3u);
  EXPECT_EQ(reader.NextControl(), 'E');
  EXPECT_EQ(reader.Line(), 3u);
}

// This is why a file that lacks its end control is reported one line behind its last one, with no
// line text to show.
TEST_F(TableReaderTest, TheEndMarkerStandsOnTheLineAfterTheLastLine) {
  TableReader reader(TableText({"eins", "", "drei"}), ui);
  EXPECT_EQ(reader.NextControl(), '*');
  EXPECT_EQ(reader.Line(), 4u);
  EXPECT_EQ(reader.LineText(4), "");
}

TEST_F(TableReaderTest, AFieldMustFollowItsControlDirectlyAndCloseOnItsLine) {
  struct Case {
    const char* name;
    Bytes text;
    Bytes field;
  };
  // Every refusal gives "", the same as empty quotes, so a parser treats a missing, an unclosed
  // and an empty field alike. The field ends at the next quote of the same line; a quote on the
  // next line does not close it.
  const Case cases[] = {
      {"framed", "/S/\"V1\"", "V1"},
      {"blank before the quote", "/S/ \"V1\"", ""},
      {"empty quotes", "/S/\"\"", ""},
      {"not closed on its line", TableText({"/S/\"V1", "\""}), ""},
      {"not closed at all", "/S/\"V1", ""},
      {"no field", "/B/", ""},
      {"slashes inside a field", "/S/\"a/b/c\"", "a/b/c"},
  };
  for (const Case& c : cases) {
    TableReader reader(c.text, ui);
    ASSERT_NE(reader.NextControl(), '*') << c.name;
    EXPECT_EQ(reader.ReadField(), c.field) << c.name;
  }
}

// ReadField moves the position behind the closing quote. Without that call the scan would go on
// inside the quotes and take /y/ for a control.
TEST_F(TableReaderTest, AFieldIsNotScannedForControls) {
  TableReader reader("/S/\"x/y/z\"/E/", ui);
  EXPECT_EQ(reader.NextControl(), 'S');
  EXPECT_EQ(reader.ReadField(), "x/y/z");
  EXPECT_EQ(reader.NextControl(), 'E');
}

TEST_F(TableReaderTest, LineTextGivesTheLineWithItsCrAndNothingForTheEndMarker) {
  const TableReader reader(TableText({"ab", "", "cd"}), ui);
  EXPECT_EQ(reader.LineText(1), "ab\r");
  EXPECT_EQ(reader.LineText(2), "\r");
  EXPECT_EQ(reader.LineText(3), "cd\r");
  EXPECT_EQ(reader.LineText(4), "");
  EXPECT_EQ(reader.LineText(5), "");
  const TableReader empty("", ui);
  EXPECT_EQ(empty.LineText(1), "");
}

TEST_F(TableReaderTest, ToDeviceTextConvertsOrRefusesEveryCode) {
  // The display's own characters and the codes the conversion leads to.
  const std::string allowed =
      "\x1C\x1D\x1E\x1F !#%*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_"
      "abcdefghijklmnopqrstuvwxyz{|}~";
  // Each pair is a code and what it becomes, for example 214, the Ö of code page 1252, to 92. Two
  // codes can share a target, as 131 and 226 do with 28, so the conversion cannot be undone. Each
  // target is itself in the allowed list, so text that is already converted passes unchanged.
  const std::pair<unsigned, unsigned> converted[] = {
      {131, 28}, {226, 28}, {133, 29},  {224, 29},  {176, 31},  {196, 91},
      {214, 92}, {220, 93}, {223, 126}, {228, 123}, {246, 124}, {252, 125},
  };
  for (unsigned code = 0; code < 256; ++code) {
    unsigned expected = code;
    bool ok = allowed.find(Char(code)) != std::string::npos;
    for (const auto& [from, to] : converted) {
      if (code == from) {
        expected = to;
        ok = true;
      }
    }
    ui.messages.clear();
    TableReader reader("/S/\r", ui);
    reader.NextControl();
    const std::optional<Bytes> result = reader.ToDeviceText(Bytes(1, Char(code)));
    if (ok) {
      ASSERT_TRUE(result.has_value()) << code;
      EXPECT_EQ(*result, Bytes(1, Char(expected))) << code;
      EXPECT_TRUE(ui.messages.empty()) << code;
    } else {
      EXPECT_FALSE(result.has_value()) << code;
      ASSERT_EQ(ui.messages.size(), 1u) << code;
      EXPECT_EQ(ui.messages[0], "Fehler in Zeile 1, " + Cp1252ToUtf8(Bytes(1, Char(code))) +
                                    " nicht erlaubt!\r\r/S/\r")
          << code;
    }
  }
}

// The first character can be converted, the second and third cannot. Only the second is reported,
// and the converted part is not handed out: the caller gets no value at all.
TEST_F(TableReaderTest, ToDeviceTextStopsAtTheFirstRefusedCharacter) {
  TableReader reader(TableText({"/T/\"\xE4$\xE9\""}), ui);
  reader.NextControl();
  EXPECT_FALSE(reader.ToDeviceText("\xE4$\xE9").has_value());
  ASSERT_EQ(ui.messages.size(), 1u);
  // The line's bytes are shown in code page 1252.
  EXPECT_EQ(ui.messages[0], "Fehler in Zeile 1, $ nicht erlaubt!\r\r/T/\"ä$é\"\r");
}

TEST_F(TableReaderTest, ReportLineErrorShowsTheWorkedExample) {
  TableReader reader(
      TableText({"/S/\"V1\"", "/A/\"Nord\"", "/Z/\"123\"", "/N/\"00004711\" /D/\"+0123\""}), ui);
  // Runs the reader forward to the control whose field is at fault, since the report takes its
  // line number and line text from the current position.
  while (reader.NextControl() != 'D') {
  }
  // The detail starts with a comma because it is set directly behind "Fehler in Zeile 4". Two CRs
  // and then the line with its own CR follow.
  reader.ReportLineError(
      ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "Fehler in Zeile 4, Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen "
            "bestehen!\r\r/N/\"00004711\" /D/\"+0123\"\r");
}

TEST(FramingDetailTest, EndsWithTheQuoteAndTheFramingWords) {
  EXPECT_EQ(FramingDetail(", Tabellenstand muss (direkt) auf /S/ folgen und mit "),
            ", Tabellenstand muss (direkt) auf /S/ folgen und mit \" eingerahmt sein!");
}

// The reader's edge cases, driven by the measuring-point grammar on small files.
TEST_F(TableReaderTest, EdgeCasesOfSmallFiles) {
  const std::string framing_s =
      ", Tabellenstand muss (direkt) auf /S/ folgen und mit \" eingerahmt sein!";
  struct Case {
    const char* name;
    std::string file;    // bytes of the file, CR LF line ends
    std::string report;  // the one message, "" when the file is good
    Bytes table;         // the MesTable when good
  };
  const Case cases[] = {
      {"empty file", "", "Fehler in Zeile 1, Steuerzeichen /S/ erwartet!\r\r", ""},
      {"10 lines without /E/",
       "/S/\"V1\"\r\n/A/\"Nord\"\r\n/Z/\"123\"\r\nKommentar\r\n\r\n"
       "/N/\"00004711\"\r\n/D/\" 0100\"\r\n/M/\"-0050\"\r\n/T/\"Tank\"\r\n/B/ Ende\r\n",
       "Fehler in Zeile 11, Steuerzeichen /A/ oder /E/ erwartet!\r\r", ""},
      {"control split across lines", "/S/\"V1\" /\r\nE/ weiter\r\n/X/\r\n",
       "Fehler in Zeile 3, Steuerzeichen /A/ oder /E/ erwartet!\r\r/X/\r", ""},
      {"slash at a line end and at the next line's start", "/S/\"V1\" Ende /\r\n/E/\r\n",
       "Fehler in Zeile 1, Steuerzeichen /A/ oder /E/ erwartet!\r\r/S/\"V1\" Ende /\r", ""},
      {"und/oder in a comment", "/S/\"V1\" und/oder\r\n/E/\r\n", "", Bytes("V1") + B({0, 0, 0})},
      {"x/y/z in a comment", "/S/\"V1\" Achsen x/y/z\r\n/E/\r\n",
       "Fehler in Zeile 1, Steuerzeichen /A/ oder /E/ erwartet!\r\r/S/\"V1\" Achsen x/y/z\r", ""},
      {"blank before the quote", "/S/ \"V1\"\r\n/E/\r\n",
       "Fehler in Zeile 1" + framing_s + "\r\r/S/ \"V1\"\r", ""},
      {"empty quotes", "\r\n/S/\"\"\r\n/E/\r\n", "Fehler in Zeile 2" + framing_s + "\r\r/S/\"\"\r",
       ""},
      {"field not closed on its line", "/S/\"V1\r\n\"/E/\r\n",
       "Fehler in Zeile 1" + framing_s + "\r\r/S/\"V1\r", ""},
      {"Ölwanne", "/S/\"\xD6lwanne\"\r\n/E/\r\n", "", Bytes("\x5Clwanne") + B({0, 0, 0})},
      {"10$", "/S/\"10$\"\r\n/E/\r\n", "Fehler in Zeile 1, $ nicht erlaubt!\r\r/S/\"10$\"\r", ""},
      {"comment and empty lines are counted", "Tabelle\r\n\r\n\r\n/S/\"V1\"\r\n\r\n/X/\r\n",
       "Fehler in Zeile 6, Steuerzeichen /A/ oder /E/ erwartet!\r\r/X/\r", ""},
      {"lone LF is no line break", "/S/\"V1\"\n/X/\r\n",
       "Fehler in Zeile 1, Steuerzeichen /A/ oder /E/ erwartet!\r\r/S/\"V1\"\n/X/\r", ""},
      {"umlauts of the line are shown", "/S/\"S\xFC\x64$\"\r\n",
       "Fehler in Zeile 1, $ nicht erlaubt!\r\r/S/\"Süd$\"\r", ""},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    // The bytes pass through the same line-end conversion as a loaded file, so the line numbers
    // expected above depend on both steps.
    const Bytes table = ParseMesTable(TableTextOf(c.file), ui);
    EXPECT_EQ(table, c.table) << c.name;
    if (c.report.empty()) {
      EXPECT_TRUE(ui.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << c.name;
      EXPECT_EQ(ui.messages[0], c.report) << c.name;
    }
  }
}

}  // namespace
}  // namespace kv
