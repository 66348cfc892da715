/*
 * Holds ParseZuoTable to its output bytes and to its fault reports. Good input goes through
 * ParseGood or, for the fixture file, through LoadTableText, and the returned table is compared
 * byte for byte. The table is a run of digits: point number, then its parameters without commas, a
 * 0 byte after the record and a further 0 byte after the last one. Faulty input goes to
 * ExpectFaults as rows of name, lines, expected line number and message detail.
 */
#include "tables/zuo_table.h"

#include <gtest/gtest.h>

#include "parser_cases.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

using test::B;
using test::Framing;
using test::ParseGood;

// Expected for a list that is present but malformed; an empty list has a text of its own.
const std::string kListDetail =
    ", Parameterliste muss aus Blöcken mit 4 Ziffern (0000...1023) bestehen, die durch Komma "
    "getrennt sein müssen!";
const std::string kNumberDetail =
    ", Messstellennummer muss aus 8 Ziffern mit bestehen (00000000...15728639!";

TEST(ParseZuoTableTest, WorkedExampleGivesTheRecord) {
  // Number 00004711 and parameters 0017 and 0003 become 00004711 00170003 without quotes, comma or
  // blank. The first 0 ends the record, the second the table.
  EXPECT_EQ(ParseGood(ParseZuoTable, {"/N/\"00004711\" /P/\"0017,0003\"", "/E/"}),
            Bytes("0000471100170003") + B({0}) + B({0}));
}

TEST(ParseZuoTableTest, TheGoodFixtureGivesItsTable) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  EXPECT_EQ(ParseZuoTable(LoadTableText(KV_TEST_DATA_DIR "/tables/good.zuo"), ui),
            test::GoodZuoTable());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ParseZuoTableTest, AcceptedEdgeCases) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> lines;
    Bytes table;
  };
  // With no points only the closing 0 is left. Repeated parameters and repeated points are kept in
  // input order, neither merged nor refused.
  const Case cases[] = {
      {"only /E/", {"/E/"}, B({0})},
      {"one parameter", {"/N/\"00000000\" /P/\"0001\"", "/E/"}, Bytes("000000000001") + B({0, 0})},
      {"0001,1023 and the highest number",
       {"/N/\"15728639\" /P/\"0001,1023\"", "/E/"},
       Bytes("1572863900011023") + B({0, 0})},
      {"repeated parameter, repeated point",
       {"/N/\"00000001\" /P/\"0005,0005\"", "/N/\"00000001\" /P/\"0006\"", "/E/"},
       Bytes("0000000100050005") + B({0}) + "000000010006" + B({0, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGood(ParseZuoTable, c.lines), c.table) << c.name;
  }
}

TEST(ParseZuoTableTest, Faults) {
  // A valid number with its separating blank, so that the list rows get past the number check and
  // fail on the list alone.
  const std::string point = "/N/\"00004711\" ";
  test::ExpectFaults(
      ParseZuoTable,
      {
          {"empty file", {}, 1, ", Steuerzeichen /N/ oder /E/ erwartet!"},
          {"other control", {"/P/\"0001\""}, 1, ", Steuerzeichen /N/ oder /E/ erwartet!"},
          {"/E/ after /N/", {"/N/\"00004711\"", "/E/"}, 2, ", Steuerzeichen /P/ erwartet!"},
          {"number missing",
           {"/N/ \"00004711\""},
           1,
           Framing(", Messstellennummer muss (direkt) auf /N/ folgen und mit ")},
          {"number of 7", {"/N/\"0004711\""}, 1, kNumberDetail},
          {"number with a letter", {"/N/\"0000a711\""}, 1, kNumberDetail},
          {"number above the range", {"/N/\"15728640\""}, 1, kNumberDetail},
          {"number 16777216", {"/N/\"16777216\""}, 1, kNumberDetail},
          {"list missing",
           {point + "/P/\"\""},
           1,
           Framing(", Parameterliste muss (direkt) auf /P/ folgen und mit ")},
          {"1024", {point + "/P/\"1024\""}, 1, kListDetail},
          {"ends in a comma", {point + "/P/\"0001,\""}, 1, kListDetail},
          {"starts with a comma", {point + "/P/\",0001\""}, 1, kListDetail},
          {"two commas", {point + "/P/\"0001,,0002\""}, 1, kListDetail},
          {"blank after a comma", {point + "/P/\"0001, 0002\""}, 1, kListDetail},
          {"block of 3", {point + "/P/\"001,0002\""}, 1, kListDetail},
          {"block of 5", {point + "/P/\"00012\""}, 1, kListDetail},
          {"semicolon", {point + "/P/\"0001;0002\""}, 1, kListDetail},
          {"second block above 1023", {point + "/P/\"0001,2000\""}, 1, kListDetail},
      });
}

}  // namespace
}  // namespace kv
