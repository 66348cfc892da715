/*
 * Exercises the joining of a measuring-point table with an assignment table, from the check that
 * assigned parameter numbers are defined up to the complete linked byte string. Input comes from
 * the real parsers, from shared good tables or from hand-written bytes, and results are compared
 * byte for byte, so the zero and 255 separators matter as much as the text. A failure shows in two
 * places: the return value (false or "") and the texts recorded by the ui. Messages only inform,
 * while confirms are questions whose answers decide whether the linking goes on.
 */
#include "tables/table_link.h"

#include <gtest/gtest.h>

#include "table_fixtures.h"
#include "tables/mes_table.h"
#include "tables/zuo_table.h"

namespace kv {
namespace {

using test::B;
using test::TableText;

class TableLinkTest : public ::testing::Test {
 protected:
  // Goes through the real parser, so the linking is tested on the bytes it gets in use. A parse
  // failure is reported here and not only as a puzzling mismatch in the linked table. It has to be
  // EXPECT, because the ASSERT macros return without a value and cannot stand in a function that
  // returns Bytes.
  Bytes Mes(std::initializer_list<std::string_view> lines) {
    const Bytes table = ParseMesTable(TableText(lines), ui);
    EXPECT_FALSE(table.empty());
    return table;
  }
  Bytes Zuo(std::initializer_list<std::string_view> lines) {
    const Bytes table = ParseZuoTable(TableText(lines), ui);
    EXPECT_FALSE(table.empty());
    return table;
  }

  // Declared before ui because members are initialised in declaration order and ui is built from
  // the clock.
  test::FakeClock clock;
  test::RecordingUi ui{clock};
};

// Each Differenz field is a sign place, blank or minus, followed by four digits. Record23 below
// gives the bytes that the parser makes of this line, so the two must be changed together.
std::string Point(const std::string& number) {
  return "/N/\"" + number + "\" /D/\" 0100\" /M/\"-0050\" /T/\"Tank\"";
}

// A record of the MesTable: number, the two Differenz values and "Tank ", then 0.
Bytes Record23(const std::string& number) {
  // 8 digits, two differences of 5 characters each and the name filled up to 5 make 23 bytes
  // before the zero.
  return number + " 0100-0050Tank " + B({0});
}

TEST_F(TableLinkTest, CheckAssignedParametersRefusesEmptyTables) {
  const Bytes par = test::GoodParTable();
  EXPECT_FALSE(CheckAssignedParameters(par, B({0}), ui));
  // Both tables are empty here, and the expected text is the one about the assignment table: it is
  // checked before the parameter list. Empty does not mean no bytes: an assignment table without
  // records is one zero byte, a parameter table two.
  EXPECT_FALSE(CheckAssignedParameters(B({0, 0}), B({0}), ui));
  EXPECT_FALSE(CheckAssignedParameters(B({0, 0}), test::GoodZuoTable(), ui));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Abbruch(1): Zuordnungstabelle leer!",
                                                   "Abbruch(1): Zuordnungstabelle leer!",
                                                   "Abbruch(2): Parameterliste leer!"}));
}

TEST_F(TableLinkTest, CheckAssignedParametersNamesTheFirstUndefinedNumber) {
  const Bytes par = Bytes("0017 Druck     bar") + B({0}) + "0098 Temp      C  " + B({0, 0, 0});
  // The undefined 0099 stands in the middle of the second record's list, so the check has to get
  // past a good record and a good number first. 0098 after it is defined by the last parameter
  // record, which shows that the search reaches the end of the parameter table.
  const Bytes zuo =
      Zuo({"/N/\"00000001\" /P/\"0017\"", "/N/\"00004711\" /P/\"0017,0099,0098\"", "/E/"});
  EXPECT_FALSE(CheckAssignedParameters(par, zuo, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "Abbruch: Die Parameternummer 0099 wird in der Zuordnungstabelle verwendet, ist in der "
            "Parameterliste aber nicht definiert!");
}

TEST_F(TableLinkTest, CheckAssignedParametersPassesTheGoodSet) {
  EXPECT_TRUE(CheckAssignedParameters(test::GoodParTable(), test::GoodZuoTable(), ui));
  EXPECT_TRUE(ui.messages.empty());
}

// A missing closing zero is reported with the general linking error of each function, and the
// lookup does not ask the user to confirm a missing assignment. The number 00004712 is not in the
// table, so the search must run into the unended record.
TEST_F(TableLinkTest, AZuoRecordWithoutItsEndIsAnUnexpectedFailure) {
  const Bytes broken = "00004711" + Bytes("0017");  // no closing zero byte
  EXPECT_FALSE(CheckAssignedParameters(test::GoodParTable(), broken, ui));
  EXPECT_EQ(LookupAssignment("00004712", broken, ui), "");
  EXPECT_EQ(ui.messages,
            (std::vector<std::string>{
                "Fehler bei der Verknüpfung der Parameter- mit der Zuordnungstabelle",
                "Fehler bei der Verknüpfung der Messstellen- mit der Zuordnungstabelle"}));
}

// The index has to keep the rules of the plain scan: the first of two equal numbers wins, here
// 0017 and not 0003, and damage behind a match does not disturb that match. Only a search that
// gets as far as the damaged record reports it.
TEST_F(TableLinkTest, TheIndexAnswersAsTheScanFromTheStart) {
  // Not from the parser: the number twice, then a record without its end.
  const Bytes zuo =
      "00004711" + Bytes("0017") + B({0}) + "00004711" + "0003" + B({0}) + "00004713" + "0099";
  AssignmentIndex index(zuo);
  EXPECT_EQ(index.Lookup("00004711", ui), "0017");
  EXPECT_TRUE(ui.messages.empty());
  // The unended record is never a match: a number not found before it is a broken table.
  EXPECT_EQ(index.Lookup("00004713", ui), "");
  EXPECT_EQ(index.Lookup("00004712", ui), "");
  EXPECT_EQ(ui.messages,
            (std::vector<std::string>(
                2, "Fehler bei der Verknüpfung der Messstellen- mit der Zuordnungstabelle")));
  EXPECT_TRUE(ui.confirms.empty());
}

// A record of 4 bytes cannot hold an 8-digit number. Both functions step over it to the next zero
// byte without a message, and the good record behind it is still found.
TEST_F(TableLinkTest, AZuoRecordShorterThanItsNumberIsPassedOver) {
  // Not from the parser: a record of 4 bytes before a good one.
  const Bytes zuo = Bytes("0017") + B({0}) + "000047110003" + B({0, 0});
  EXPECT_TRUE(CheckAssignedParameters(test::GoodParTable(), zuo, ui));
  EXPECT_EQ(LookupAssignment("00004711", zuo, ui), "0003");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.confirms.empty());
}

TEST(ParameterDefinedTest, LooksAtRecordStartsOnly) {
  // 0099 stands in the name field of the first record, not at a record start.
  const Bytes par = Bytes("0017 0099      bar") + B({0}) + "0003 Temp      C  " + B({0, 0, 0});
  EXPECT_TRUE(ParameterDefined("0017", par));
  EXPECT_TRUE(ParameterDefined("0003", par));
  EXPECT_FALSE(ParameterDefined("0099", par));
  EXPECT_FALSE(ParameterDefined("0004", par));
  // Neither the empty table of two zero bytes nor a string with no bytes at all defines a number.
  EXPECT_FALSE(ParameterDefined("0017", B({0, 0})));
  EXPECT_FALSE(ParameterDefined("0017", ""));
}

TEST_F(TableLinkTest, LinkedRecordCarriesItsParameterList) {
  const Bytes mes =
      Mes({"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", Point("00004711"), "/B/ Ende", "/E/"});
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0017,0003\"", "/E/"});
  const Bytes linked = LinkTables(mes, zuo, ui);
  // The list goes between the record's zero and its 255, with the commas of the source already
  // gone: 0017,0003 becomes 00170003. Of the last three zeros, two close the office and one closes
  // the table.
  EXPECT_EQ(linked, Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                        Record23("00004711") + "00170003" + B({255}) + B({0, 0, 0}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.confirms.empty());
}

TEST_F(TableLinkTest, TheGoodSetLinksAndGrowsByFourBytesPerParameter) {
  const Bytes linked = LinkTables(test::GoodMesTable(), test::GoodZuoTable(), ui);
  EXPECT_EQ(linked, test::GoodLinkedTable());
  // The 255 behind each record is already in the unlinked table, so the linking adds nothing but
  // the digits: 6 numbers of 4 bytes, 24 bytes in all.
  EXPECT_EQ(linked.size(), test::GoodMesTable().size() + 4 * 6);  // 2 + 1 + 3 parameters
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TableLinkTest, RefusesEmptyAndFaultyTables) {
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0017\"", "/E/"});
  struct Case {
    const char* name;
    Bytes mes;
    Bytes zuo;
    std::string message;
  };
  // The number in brackets tells which check refused the table, so the inputs differ by little.
  // V123 with three zeros is 7 bytes long and counts as empty, while V1234 makes 8 and gets as far
  // as the check for a faulty table. V1234567 is also 8 bytes but has no double zero to end the
  // head, which gives yet another number. In every case but the first the assignment table is
  // good, so the message can come only from the measuring-point table.
  const Case cases[] = {
      {"ZuoTable empty", test::GoodMesTable(), B({0}), "Abbruch(3): Zuordnungstabelle leer!"},
      {"/S/ and /E/ with a short Tabellenstand", Bytes("V123") + B({0, 0, 0}), zuo,
       "Abbruch(4): Messstellentabelle leer!"},
      {"/S/ and /E/ with a longer Tabellenstand", Bytes("V1234") + B({0, 0, 0}), zuo,
       "Abbruch(6): Messstellentabelle fehlerhaft!"},
      {"no head", Bytes("V1234567"), zuo, "Abbruch(5): Messstellentabelle leer!"},
      {"head only", Bytes("V1234567") + B({0, 0}), zuo,
       "Abbruch(6): Messstellentabelle fehlerhaft!"},
      {"record without 0 and 255",
       Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) + "00004711 0100-0050Tank  " +
           B({255, 0, 0, 0}),
       zuo, "Abbruch(7): Messstellentabelle fehlerhaft!"},
      {"record cut short",
       Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) + "00004711 0100", zuo,
       "Abbruch(7): Messstellentabelle fehlerhaft!"},
  };
  for (const Case& c : cases) {
    // All cases share the fixture's ui, so the message of the case before must go first.
    ui.messages.clear();
    EXPECT_EQ(LinkTables(c.mes, c.zuo, ui), "") << c.name;
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.name;
  }
}

TEST_F(TableLinkTest, AnOfficeWithoutPointsIsPassedOver) {
  const Bytes mes = Mes({"/S/\"V1\"", "/A/\"Leer\" /Z/\"001\" /B/ leer", "/A/\"Nord\" /Z/\"123\"",
                         Point("00004711"), "/B/ Ende", "/E/"});
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0017\"", "/E/"});
  // After 001 comes its own zero and then the two zeros that close the office, with no record
  // between them. The linking must not take these for the end of the table, or Nord would be lost.
  EXPECT_EQ(LinkTables(mes, zuo, ui), Bytes("V1") + B({0, 0}) + "Leer" + B({0}) + "001" +
                                          B({0, 0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                                          Record23("00004711") + "0017" + B({255, 0, 0, 0}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TableLinkTest, MissingAssignmentsWarnInTableOrderAndCancelEndsTheLinking) {
  const Bytes mes = Mes({"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", Point("00000001"),
                         Point("00000002"), Point("00000003"), "/B/ Ende", "/E/"});
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0017\"", "/E/"});
  // One answer is used per question. The first accepts point 00000001, the second cancels at
  // 00000002, and the third is left over because 00000003 is never asked about. The points
  // accepted before the cancel do not survive: the result is "".
  ui.answers = {true, false, true};
  EXPECT_EQ(LinkTables(mes, zuo, ui), "");
  EXPECT_EQ(ui.confirms,
            (std::vector<std::string>{
                "Warnung: Zur Messstellennummer 00000001 wurde keine Zuordnung gefunden!",
                "Warnung: Zur Messstellennummer 00000002 wurde keine Zuordnung gefunden!"}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TableLinkTest, AcceptedWarningsLinkEmptyLists) {
  const Bytes mes = Mes({"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", Point("00000001"),
                         Point("00004711"), Point("00000003"), "/B/ Ende", "/E/"});
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0017\"", "/E/"});
  // No answers are set, and the ui then accepts each question. A point without assignment keeps
  // its record, with the 255 directly behind the zero.
  const Bytes linked = LinkTables(mes, zuo, ui);
  EXPECT_EQ(linked, Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                        Record23("00000001") + B({255}) + Record23("00004711") + "0017" + B({255}) +
                        Record23("00000003") + B({255, 0, 0, 0}));
  EXPECT_EQ(ui.confirms.size(), 2u);
}

TEST_F(TableLinkTest, TheFirstMatchingAssignmentWinsAndRepeatedPointsGetItTwice) {
  const Bytes mes = Mes({"/S/\"V1\"", "/A/\"Nord\" /Z/\"123\"", Point("00004711"),
                         Point("00004711"), "/B/ Ende", "/E/"});
  const Bytes zuo = Zuo({"/N/\"00004711\" /P/\"0001\"", "/N/\"00004711\" /P/\"0002,0003\"", "/E/"});
  // The second assignment for the same number, 00020003, is not appended and does not replace the
  // first. Finding a match does not use it up either, so both points get 0001.
  EXPECT_EQ(LinkTables(mes, zuo, ui), Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                                          Record23("00004711") + "0001" + B({255}) +
                                          Record23("00004711") + "0001" + B({255, 0, 0, 0}));
}

TEST_F(TableLinkTest, AnAssignmentWithoutUsableListWarnsAndLinksAnEmptyList) {
  // Not from the parser: one record with a list of 3 digits, one with none.
  const Bytes zuo = Bytes("00000001001") + B({0}) + "00000002" + B({0}) + B({0});
  EXPECT_EQ(LookupAssignment("00000001", zuo, ui), "");
  EXPECT_EQ(LookupAssignment("00000002", zuo, ui), "");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "Warnung: Fehler in der Zuordnung zur Messstellennummer 00000001",
                             "Warnung: Fehler in der Zuordnung zur Messstellennummer 00000002"}));
  EXPECT_TRUE(ui.confirms.empty());
}

TEST_F(TableLinkTest, LookupAssignmentGivesTheListOrCancelled) {
  EXPECT_EQ(LookupAssignment("12345678", test::GoodZuoTable(), ui), "102300170003");
  ui.answers = {false};
  // A cancelled question gives its own value, so that a caller can tell it from the "" of an
  // accepted gap and stop. The next call finds no answer left in the ui and counts as accepted.
  EXPECT_EQ(LookupAssignment("00000000", test::GoodZuoTable(), ui), kAssignmentCancelled);
  EXPECT_EQ(LookupAssignment("00000000", test::GoodZuoTable(), ui), "");
  EXPECT_EQ(ui.confirms.size(), 2u);
}

}  // namespace
}  // namespace kv
