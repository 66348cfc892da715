/*
 * Follows the preparation of an update from three table files to the images for the two device
 * layouts. The steps run in a fixed order and the first failure ends them, which the tests prove
 * by putting further faults behind the first and expecting only its message. A successful
 * preparation holds the tables, and ImageForLayout then gives the image for one layout or a null
 * pointer. A layout can be refused even after a successful preparation, so ready alone does not
 * promise an image.
 */
#include "tables/table_update.h"

#include <gtest/gtest.h>

#include "table_fixtures.h"
#include "tables/mes_table.h"

namespace kv {
namespace {

// The path is joined by the compiler, so the macro must be defined as a string literal in the
// build.
const std::string kData = KV_TEST_DATA_DIR "/tables/";

class TableUpdateTest : public ::testing::Test {
 protected:
  TablePreparation Prepare(const std::string& mes, const std::string& par, const std::string& zuo) {
    return PrepareTableFiles(kData + mes, kData + par, kData + zuo, ui);
  }

  test::FakeClock clock;
  test::RecordingUi ui{clock};
};

TEST_F(TableUpdateTest, TheGoodSetGivesItsTablesAndBothImages) {
  const TablePreparation prepared = Prepare("good.mes", "good.par", "good.zuo");
  // ASSERT, since the comparisons below mean nothing without a finished preparation. The pointers
  // further down are asserted for a stronger reason: they are dereferenced.
  ASSERT_TRUE(prepared.ready);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.confirms.empty());
  EXPECT_EQ(prepared.mes_table, test::GoodMesTable());
  EXPECT_EQ(prepared.par_table, test::GoodParTable());
  EXPECT_EQ(prepared.zuo_table, test::GoodZuoTable());
  EXPECT_EQ(prepared.linked_table, test::GoodLinkedTable());
  const Bytes* text = ImageForLayout(prepared, TableLayout::kText, ui);
  const Bytes* kv3 = ImageForLayout(prepared, TableLayout::kKv3, ui);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(kv3, nullptr);
  EXPECT_EQ(*text, test::SealedImage(test::GoodTextContent(), 1));
  EXPECT_EQ(*kv3, test::SealedImage(test::GoodKv3Content(), 2));
}

// Each way out: the step's messages in their order, and nothing to send.
TEST_F(TableUpdateTest, TheFirstFailingStepEndsItWithItsMessages) {
  struct Case {
    const char* name;
    std::string mes, par, zuo;
    std::vector<bool> answers;
    std::vector<std::string> messages;
    std::size_t confirms;
  };
  const std::string missing = "fehlt.par";
  // The first case also names a faulty assignment file and the second a parameter file that does
  // not exist, yet neither is mentioned. So each file is read and parsed before the next one is
  // opened. A cancel gives no message, because the user has just made that choice; the one confirm
  // shows that the question was asked.
  const Case cases[] = {
      {"a file that cannot be read stops before the next",
       "good.mes",
       missing,
       "zuo_undefined_parameter.zuo",
       {},
       {"Fehler beim Lesen der Datei: " + kData + missing + "!"},
       0},
      {"a faulty file gives its parser's report only",
       "mes_bad_char.mes",
       missing,
       "good.zuo",
       {},
       {test::LineReport(4, ", $ nicht erlaubt!",
                         "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/\"10$\"\r")},
       0},
      {"an undefined parameter stops before the linking",
       "good.mes",
       "good.par",
       "zuo_undefined_parameter.zuo",
       {},
       {"Abbruch: Die Parameternummer 0099 wird in der Zuordnungstabelle verwendet, ist in der "
        "Parameterliste aber nicht definiert!"},
       0},
      {"a cancelled warning ends silently",
       "good.mes",
       "good.par",
       "zuo_missing_point.zuo",
       {false},
       {},
       1},
  };
  for (const Case& c : cases) {
    // Each case needs its own answers and its own record, so it does not use the fixture's ui or
    // Prepare, which is tied to it.
    test::RecordingUi case_ui{clock};
    case_ui.answers.assign(c.answers.begin(), c.answers.end());
    const TablePreparation prepared =
        PrepareTableFiles(kData + c.mes, kData + c.par, kData + c.zuo, case_ui);
    EXPECT_FALSE(prepared.ready) << c.name;
    // Called before the messages are compared, so this also shows that asking an unfinished
    // preparation for an image adds no message of its own.
    EXPECT_EQ(ImageForLayout(prepared, TableLayout::kText, case_ui), nullptr) << c.name;
    EXPECT_EQ(case_ui.messages, c.messages) << c.name;
    EXPECT_EQ(case_ui.confirms.size(), c.confirms) << c.name;
  }
}

TEST_F(TableUpdateTest, AnAcceptedWarningLeavesTheKv3ImageRefusedAndTheTextImageReady) {
  ui.answers = {true};
  const TablePreparation prepared = Prepare("good.mes", "good.par", "zuo_missing_point.zuo");
  ASSERT_TRUE(prepared.ready);
  EXPECT_NE(ImageForLayout(prepared, TableLayout::kText, ui), nullptr);
  // The KV3 layout's refusal is kept back until that layout is asked for. A device that takes the
  // text layout is therefore not troubled by it, and the order of the two calls here matters for
  // this check.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ImageForLayout(prepared, TableLayout::kKv3, ui), nullptr);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n"
                             "Die Messstelle 00004712 hat keine Parameter."}));
}

TEST_F(TableUpdateTest, ThePointLimitComesBeforeEveryOtherStep) {
  const test::GeneratedTables t = test::GenerateTables(1, 1001, "V1");
  // The parser itself accepts 1001 points; the limit of 1000 belongs to the preparation.
  const Bytes mes = ParseMesTable(t.mes_text, ui);
  ASSERT_FALSE(mes.empty());
  // The other two tables are empty and would each be refused with a message of their own. Only the
  // limit is reported, so it was checked before them.
  const TablePreparation prepared = PrepareTables(mes, "", "", ui);
  EXPECT_FALSE(prepared.ready);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "Abbruch: Die Messstellentabelle enthält 1001 Messstellen, eine "
                             "Kelvane kann höchstens 1000 aufnehmen!"}));
}

}  // namespace
}  // namespace kv
