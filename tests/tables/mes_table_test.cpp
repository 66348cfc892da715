/*
 * Feeds small table texts to ParseMesTable and compares the returned bytes, or the one error
 * report, with expected values. Good texts go through ParseGood, which adds a CR to each line and
 * fails on a message; faulty ones go through ExpectFaults, which wants an empty result and one
 * message quoting the named line. The parser expects /S/ first, then offices opened by /A/ and
 * /Z/, holding points of /N/ /D/ /M/ /T/ and closed by /B/, and /E/ at the end. The fault tests
 * cover that order first and the content of the fields after it.
 */
#include "tables/mes_table.h"

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "parser_cases.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

using test::B;
using test::FaultCase;
using test::Framing;
using test::ParseGood;

// One complete point. It becomes 25 bytes: 8 digits, two differences of 5 with their sign or
// blank, "Tank" padded with a blank to 5, then 0 and 255. As a named constant it outlives the
// string_views that the case lists take of it.
const std::string kPoint = "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/\"Tank\"";

TEST(ParseMesTableTest, WorkedExampleGivesThe41Bytes) {
  // The text "Messstellen" before /S/ and "Ende" after /B/ belong to no field, so they must leave
  // no trace in the table.
  const Bytes table = ParseGood(ParseMesTable, {"Messstellen", "/S/\"V1\"", "/A/\"Nord\"",
                                                "/Z/\"123\"", kPoint, "/B/ Ende", "/E/"});
  // Two zeros end the Tabellenstand, one zero follows the office name and one its code, two close
  // the office and a last one closes the table. The zeros come from B because a string literal
  // passed to Bytes would stop at its first zero byte.
  const Bytes expected = Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) + "00004711" +
                         " 0100" + "-0050" + "Tank " + B({0, 255}) + B({0, 0}) + B({0});
  // Guards the expected value itself: 4 for the head, 9 for the office, 25 for the point, 2 for
  // the office end and 1 for the table end.
  EXPECT_EQ(expected.size(), 41u);
  EXPECT_EQ(table, expected);
}

TEST(ParseMesTableTest, TheGoodFixtureGivesItsTable) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  // KV_TEST_DATA_DIR must be a string literal, since it is joined to the file name by literal
  // concatenation.
  EXPECT_EQ(ParseMesTable(LoadTableText(KV_TEST_DATA_DIR "/tables/good.mes"), ui),
            test::GoodMesTable());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ParseMesTableTest, AcceptedEdgeCases) {
  // Keep this an aggregate. Brace initialization then lets the array behind each initializer_list
  // live as long as the case; a constructor taking the list would leave it dangling before the
  // loop below runs.
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> lines;
    Bytes table;
  };
  // The runs of zeros show which parts are empty. With /S/ and /E/ alone, three remain: two after
  // the Tabellenstand and the table end. An office without points gives four: one after its code,
  // two for the office end and one for the table end. The byte 0xDC becomes 93 in the table. Its
  // neighbours b and e are written as \x62 and \x65 because a hex escape takes in every hex digit
  // that follows it.
  const Case cases[] = {
      {"only /S/ and /E/", {"/S/\"V1\"", "/E/"}, Bytes("V1") + B({0, 0, 0})},
      {"office without points",
       {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\" /B/ leer", "/E/"},
       Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0, 0, 0, 0})},
      {"Tabellenstand of 16",
       {"/S/\"1234567890123456\"", "/E/"},
       Bytes("1234567890123456") + B({0, 0, 0})},
      {"designation of 2, minus and four zeros, the closing slash opens the next control",
       {"/S/\"V1\"/A/\"N\"/Z/\"001\"/N/\"12345678\"/D/\"-0000\"/M/\" 9999\"/T/\"ab\"/B//E/"},
       Bytes("V1") + B({0, 0}) + "N" + B({0}) + "001" + B({0}) + "12345678-0000 9999ab   " +
           B({0, 255, 0, 0, 0})},
      {"umlaut in Amtsbezeichnung",
       {"/S/\"V1\"", "/A/\"\xDC\x62\x65rgabe\" /Z/\"123\" /B/ Ende", "/E/"},
       Bytes("V1") + B({0, 0}) + B({93}) + "bergabe" + B({0}) + "123" + B({0, 0, 0, 0})},
      {"two offices",
       {"/S/\"V1\"", "/A/\"A\" /Z/\"001\"", kPoint, "/B/ Ende", "/A/\"B\"", "/Z/\"002\"", kPoint,
        "/B/ Ende", "/E/"},
       Bytes("V1") + B({0, 0}) + "A" + B({0}) + "001" + B({0}) + "00004711 0100-0050Tank " +
           B({0, 255, 0, 0}) + "B" + B({0}) + "002" + B({0}) + "00004711 0100-0050Tank " +
           B({0, 255, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so the name is what tells the failing cases apart.
    EXPECT_EQ(ParseGood(ParseMesTable, c.lines), c.table) << c.name;
  }
}

TEST(ParseMesTableTest, GrammarFaults) {
  // Each text is correct up to one control that its state does not allow, and the report lists the
  // controls that state accepts. After a complete point these are /N/ or /B/, so /E/ is refused
  // there. A lower-case /s/ is reported as a wrong control on its own line, not skipped like free
  // text. In "/B/ /A/" the closing slash, the blank and the next slash read as a control of their
  // own, which is why the report names the line of /B/ even when a CR stands in place of the
  // blank.
  test::ExpectFaults(
      ParseMesTable,
      {
          {"first control not /S/", {"/A/\"Nord\""}, 1, ", Steuerzeichen /S/ erwartet!"},
          {"office state",
           {"/S/\"V1\"", "/Z/\"123\""},
           2,
           ", Steuerzeichen /A/ oder /E/ erwartet!"},
          {"code state",
           {"/S/\"V1\"", "/A/\"Nord\"", "/N/\"00004711\""},
           3,
           ", Steuerzeichen /Z/ erwartet!"},
          {"missing /B/ before /E/",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", kPoint, "/E/"},
           4,
           ", Steuerzeichen /N/ oder /B/ erwartet!"},
          {"diff state",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", "/N/\"00004711\" /M/\"-0050\""},
           3,
           ", Steuerzeichen /D/ erwartet!"},
          {"diff2 state",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", "/N/\"00004711\" /D/\" 0100\" /T/\"Tank\""},
           3,
           ", Steuerzeichen /M/ erwartet!"},
          {"name state",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\"",
            "/B/"},
           4,
           ", Steuerzeichen /T/ erwartet!"},
          {"controls are case sensitive", {"/s/\"V1\""}, 1, ", Steuerzeichen /S/ erwartet!"},
          // /B/ takes no field, so its closing slash can open a control with what follows.
          {"/B/ and one blank before /A/",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", kPoint, "/B/ /A/\"Sued\""},
           4,
           ", Steuerzeichen /A/ oder /E/ erwartet!"},
          {"/B/ at a line end before /A/ at the next line's start",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", kPoint, "/B/", "/A/\"Sued\""},
           4,
           ", Steuerzeichen /A/ oder /E/ erwartet!"},
      });
}

TEST(ParseMesTableTest, FieldFaults) {
  const std::string office = "/A/\"Nord\" /Z/\"123\"";
  test::ExpectFaults(
      ParseMesTable,
      {
          {"Tabellenstand missing",
           {"/S/ \"V1\""},
           1,
           Framing(", Tabellenstand muss (direkt) auf /S/ folgen und mit ")},
          {"Tabellenstand of 17",
           {"/S/\"12345678901234567\""},
           1,
           ", Tabellenstand zu lang (max. 16 Zeichen)!"},
          {"Tabellenstand character", {"/S/\"V(1)\""}, 1, ", ( nicht erlaubt!"},
          {"Amtsbezeichnung empty",
           {"/S/\"V1\"", "/A/\"\""},
           2,
           Framing(", Amtsbezeichnung muss (direkt) auf /A/ folgen und mit ")},
          {"Amtsbezeichnung of 15",
           {"/S/\"V1\"", "/A/\"123456789012345\""},
           2,
           ", Amtsbezeichnung zu lang (max. 14 Zeichen)!"},
          {"Amtsbezeichnung character",
           {"/S/\"V1\"", "/A/\"Nord&S\xFC\x64\""},
           2,
           ", & nicht erlaubt!"},
          {"Amtskennzeichen missing",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/123"},
           2,
           Framing(", Amtskennzeichen muss (direkt) auf /Z/ folgen und mit ")},
          {"Amtskennzeichen with a letter",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"12a\""},
           2,
           ", Amtskennzeichen muss aus drei Ziffern bestehen!"},
          {"Amtskennzeichen with a blank",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"1 2\""},
           2,
           ", Amtskennzeichen muss aus drei Ziffern bestehen!"},
          {"Amtskennzeichen of 4",
           {"/S/\"V1\"", "/A/\"Nord\" /Z/\"1234\""},
           2,
           ", Amtskennzeichen muss aus drei Ziffern bestehen!"},
          {"Messstellennummer not closed",
           {"/S/\"V1\"", office, "/N/\"00004711"},
           3,
           Framing(", Messstellennummer muss (direkt) auf /N/ folgen und mit ")},
          {"Messstellennummer of 7",
           {"/S/\"V1\"", office, "/N/\"0004711\""},
           3,
           ", Messstellennummer muss aus 8 Ziffern bestehen!"},
          {"Messstellennummer of 7 and a letter",
           {"/S/\"V1\"", office, "/N/\"0004711x\""},
           3,
           ", Messstellennummer muss aus 8 Ziffern bestehen!"},
          {"Differenz missing",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/ \" 0100\""},
           3,
           Framing(", Differenz muss (direkt) auf /D/ folgen und mit ")},
          {"Differenz with plus",
           {"/S/\"V1\"", office, "/N/\"00004711\"", "/D/\"+0123\""},
           4,
           ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!"},
          {"Differenz blank and three digits",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 100\""},
           3,
           ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!"},
          {"Differenz with a letter",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\"-01a0\""},
           3,
           ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!"},
          {"second Differenz missing",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 0100\" /M/\"\""},
           3,
           Framing(", Differenz muss (direkt) auf /M/ folgen und mit ")},
          {"second Differenz of 6",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 0100\" /M/\"-00500\""},
           3,
           ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!"},
          {"Messstellenbezeichnung missing",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/"},
           3,
           Framing(", Messstellenbezeichnung muss (direkt) auf /T/ folgen und mit ")},
          {"Messstellenbezeichnung of 6",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/\"Tank12\""},
           3,
           ", Messstellenbezeichnung zu lang (max. 5 Zeichen)!"},
          {"Messstellenbezeichnung character",
           {"/S/\"V1\"", office, "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/\"10$\""},
           3,
           ", $ nicht erlaubt!"},
      });
}

}  // namespace
}  // namespace kv
