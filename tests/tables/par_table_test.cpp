/*
 * Checks ParseParTable, which turns a list of /P/ /T/ /M/ triples ended by /E/ into fixed 19-byte
 * records followed by two zeros. Good texts are compared byte for byte and must give no message;
 * faulty ones must give an empty table and one report.
 */
#include "tables/par_table.h"

#include <gtest/gtest.h>

#include "parser_cases.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

using test::B;
using test::Framing;
using test::ParseGood;

TEST(ParseParTableTest, WorkedExampleGivesTheRecord) {
  const Bytes table = ParseGood(ParseParTable, {"/P/\"0017\" /T/\"Druck\" /M/\"bar\"", "/E/"});
  // The record is the 4-digit number, a blank, the name padded to 9, a blank, the unit of 3 and a
  // zero. "Druck" therefore has five blanks behind it: four of padding and the separator.
  EXPECT_EQ(table, Bytes("0017 Druck     bar") + B({0}) + B({0, 0}));
  EXPECT_EQ(table.size(), kParRecordSize + 2);
}

TEST(ParseParTableTest, TheGoodFixtureGivesItsTable) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  EXPECT_EQ(ParseParTable(LoadTableText(KV_TEST_DATA_DIR "/tables/good.par"), ui),
            test::GoodParTable());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ParseParTableTest, AcceptedEdgeCases) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> lines;
    Bytes table;
  };
  // An empty list is valid and leaves just the two end zeros. 0000 and 1023 are the ends of the
  // number range and may come in any order. The unit byte 0xB0 is stored as 31.
  const Case cases[] = {
      {"only /E/", {"/E/"}, B({0, 0})},
      {"1023, 0000, name of 9 and of 3, degree sign",
       {"/P/\"1023\" /T/\"Temperatu\" /M/\"\xB0\x43 \"", "/P/\"0000\" /T/\"abc\" /M/\"m/s\"",
        "/E/"},
       Bytes("1023 Temperatu ") + B({31}) + "C " + B({0}) + "0000 abc       m/s" + B({0, 0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGood(ParseParTable, c.lines), c.table) << c.name;
  }
}

TEST(ParseParTableTest, AListOfNParametersIs19NPlus2Bytes) {
  std::string text;
  for (int i = 0; i < 7; ++i) {
    // One digit after "000" makes a valid number only while i stays below 10.
    text += "/P/\"000" + std::to_string(i) + "\" /T/\"P\" /M/\"bar\"\r";
  }
  text += "/E/\r";
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  const Bytes table = ParseParTable(text, ui);
  // Stops the test on a wrong size, because the loop below indexes by record. Seven records take
  // 133 bytes, 135 with the end zeros.
  ASSERT_EQ(table.size(), 19u * 7 + 2);
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(table.substr(19 * k, 4), "000" + std::to_string(k));
    // Offset 18 is the last byte of a record; for k = 1 the number starts at 19 and the closing
    // zero is at 37.
    EXPECT_EQ(table[19 * k + 18], '\0');
  }
}

TEST(ParseParTableTest, Faults) {
  // Shared by a number out of range, one too short and one with a letter. A number without quotes
  // gets the framing message instead.
  const std::string number = ", Parameternummer muss aus 4 Ziffern bestehen (0000...1023!";
  test::ExpectFaults(
      ParseParTable,
      {
          {"empty file", {}, 1, ", Steuerzeichen /P/ oder /E/ erwartet!"},
          {"other control", {"Liste", "/T/\"Druck\""}, 2, ", Steuerzeichen /P/ oder /E/ erwartet!"},
          {"/E/ before /T/", {"/P/\"0017\"", "/E/"}, 2, ", Steuerzeichen /T/ erwartet!"},
          {"/P/ before /M/",
           {"/P/\"0017\" /T/\"Druck\" /P/\"0018\""},
           1,
           ", Steuerzeichen /M/ erwartet!"},
          {"number missing",
           {"/P/0017"},
           1,
           Framing(", Parameternummer muss (direkt) auf /P/ folgen und mit ")},
          {"number 1024", {"/P/\"1024\""}, 1, number},
          {"number of 2", {"/P/\"17\""}, 1, number},
          {"number with a letter", {"/P/\"00a7\""}, 1, number},
          {"name missing",
           {"/P/\"0017\" /T/\"\""},
           1,
           Framing(", Parameterbezeichnung muss (direkt) auf /T/ folgen und mit ")},
          {"name of 10",
           {"/P/\"0017\" /T/\"Temperatur\""},
           1,
           ", Parameterbezeichnung muss aus genau 9 Zeichen bestehen!"},
          {"name character", {"/P/\"0017\" /T/\"Druck'\""}, 1, ", ' nicht erlaubt!"},
          {"unit missing",
           {"/P/\"0017\" /T/\"Druck\" /M/ \"bar\""},
           1,
           Framing(", Maßeinheit muss (direkt) auf /M/ folgen und mit ")},
          {"unit of 2",
           {"/P/\"0017\" /T/\"Druck\" /M/\"ba\""},
           1,
           ", Maßeinheit muss aus genau 3 Zeichen bestehen!"},
          {"unit of 4",
           {"/P/\"0017\" /T/\"Druck\" /M/\"bars\""},
           1,
           ", Maßeinheit muss aus genau 3 Zeichen bestehen!"},
          {"unit character", {"/P/\"0017\" /T/\"Druck\" /M/\"\xB5m \""}, 1, ", µ nicht erlaubt!"},
      });
}

}  // namespace
}  // namespace kv
