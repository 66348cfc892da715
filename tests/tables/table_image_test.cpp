/*
 * Builds the KV3 and text images and checks their content, fill, checksum and limits. Tables are
 * parsed, the point table is linked with the assignments, and BuildTableImages gets the point
 * table, the parameter list and the linked table. An image is 16384 bytes: content, 255 as fill up
 * to byte 16381 and a two-byte checksum. Too many points or an overflow leave built false and show
 * a message, while content that KV3 cannot express leaves built true and puts the reason in
 * kv3_failure.
 */
#include "tables/table_image.h"

#include <gtest/gtest.h>

#include "table_fixtures.h"
#include "tables/bcd_pack.h"
#include "tables/kv3_blocks.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_link.h"
#include "tables/zuo_table.h"

namespace kv {
namespace {

using test::B;
using test::FFs;

class TableImageTest : public ::testing::Test {
 protected:
  // Parses, links and builds generated tables; the tables must be good.
  TableImages Build(const test::GeneratedTables& t) {
    const Bytes mes = ParseMesTable(t.mes_text, ui);
    const Bytes par = ParseParTable(t.par_text, ui);
    const Bytes zuo = ParseZuoTable(t.zuo_text, ui);
    // Kept in the fixture so that a test can check the linked size after the build.
    linked = LinkTables(mes, zuo, ui);
    // EXPECT is used because ASSERT returns without a value and would not compile here. The check
    // also means that a second Build in one test needs the first to have ended without a message.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(linked.empty());
    return BuildTableImages(mes, par, linked, ui);
  }

  // Must stay above ui: members are initialized in declaration order, and ui is constructed from
  // the clock.
  test::FakeClock clock;
  test::RecordingUi ui{clock};
  Bytes linked;
};

// The last two bytes hold the checksum over all bytes before them plus the start value.
void ExpectSealed(const Bytes& image, unsigned start, std::size_t content) {
  // Protects the indexing below, but leaves only this helper; the calling test goes on.
  ASSERT_EQ(image.size(), 16384u);
  EXPECT_EQ(image.substr(content, 16382 - content), FFs(16382 - content));
  const unsigned sum = test::ImageChecksum(image, start);
  EXPECT_EQ(Byte(image[16382]), sum & 0xFF);
  EXPECT_EQ(Byte(image[16383]), sum >> 8);
}

TEST_F(TableImageTest, TheGoodSetGivesBothLayoutsByteForByte) {
  const TableImages images =
      BuildTableImages(test::GoodMesTable(), test::GoodParTable(), test::GoodLinkedTable(), ui);
  ASSERT_TRUE(images.built);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(images.kv3_failure, "");

  const Bytes kv3 = test::GoodKv3Content();
  // 16 for the header and 16, 52, 40 and 88 for the four blocks. This checks the fixture before it
  // is used as the measure.
  ASSERT_EQ(kv3.size(), 212u);
  EXPECT_EQ(images.kv3_image.substr(0, kv3.size()), kv3);
  ExpectSealed(images.kv3_image, 2, kv3.size());

  ASSERT_EQ(test::GoodLinkedTable().size(), 145u);
  const Bytes text = test::GoodTextContent();  // 0x8008 + 145 = 0x8099
  EXPECT_EQ(images.text_image.substr(0, text.size()), text);
  ExpectSealed(images.text_image, 1, text.size());
}

TEST_F(TableImageTest, ChecksumsStartAtOneForTextAndTwoForKv3) {
  const TableImages images =
      BuildTableImages(test::GoodMesTable(), test::GoodParTable(), test::GoodLinkedTable(), ui);
  ASSERT_TRUE(images.built);
  // Sums of the sealed images as independent numbers: 255 fill bytes dominate.
  unsigned text_sum = 1;
  unsigned kv3_sum = 2;
  // Adds up the bytes here without ImageChecksum, so an error in that helper cannot hide one in
  // the images. The two checksum bytes are left out of the sum.
  for (std::size_t i = 0; i < 16382; ++i) {
    text_sum = (text_sum + Byte(images.text_image[i])) % 65536;
    kv3_sum = (kv3_sum + Byte(images.kv3_image[i])) % 65536;
  }
  EXPECT_EQ(images.text_image.substr(16382), PackWord(text_sum));
  EXPECT_EQ(images.kv3_image.substr(16382), PackWord(kv3_sum));
}

TEST_F(TableImageTest, Kv3ContentOf16380IsAcceptedWithTwoFillBytes) {
  // 429 offices of one point with one parameter and a Tabellenstand cut to 12: the four blocks
  // with their fill take 16 + 16 + 24 + 6872 + 9452 = 16380 bytes.
  const TableImages images = Build(test::GenerateTables(429, 1, "Stand1234567"));
  ASSERT_TRUE(images.built);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(images.kv3_failure, "");
  // The blocks start at 16, 32, 56 and 6928, but the header entries are lowered by 0, 4, 8 and 12,
  // giving 16, 28, 48 and 6916.
  EXPECT_EQ(images.kv3_image.substr(0, 16),
            B({16, 0, 0, 0, 28, 0, 0, 0, 48, 0, 0, 0, 0x04, 0x1B, 0, 0}));  // 6928 - 12 = 0x1B04
  EXPECT_EQ(images.kv3_image.substr(16376, 6), FFs(6));  // the block's fill and 2 more
  ExpectSealed(images.kv3_image, 2, 16380);
}

// The fourth block has 9450 bytes before its fill and gets 2 to reach a multiple of 4. One more
// parameter makes that 9452, already a multiple of 4, yet a block in that position still gets 4
// fill bytes, hence 9456. The text layout needs 15921 bytes and would fit, so the overflow comes
// from KV3 alone.
TEST_F(TableImageTest, Kv3ContentBeyond16380OverflowsFirst) {
  // Two more bytes in one list cost 4 more with the fill: 16384.
  const TableImages images = Build(test::GenerateTables(429, 1, "Stand1234567", 1));
  EXPECT_FALSE(images.built);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Abbruch: Überlauffehler der Tabellen KV3!"});
}

// The linked table of 600 offices has 22205 bytes, so the text layout is too large as well. The
// single message shows that KV3 is checked first and ends the build.
TEST_F(TableImageTest, ATableOverflowingBothShowsOnlyTheKv3Message) {
  const TableImages images = Build(test::GenerateTables(600, 1, "V1"));
  EXPECT_FALSE(images.built);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Abbruch: Überlauffehler der Tabellen KV3!"});
}

TEST_F(TableImageTest, TextContentOf16380IsAcceptedAnd16381Overflows) {
  // 563 points in one office: 8 + 16351 + 21 bytes with a Tabellenstand of 13.
  const TableImages fits = Build(test::GenerateTables(1, 563, "1234567890123"));
  ASSERT_TRUE(fits.built);
  EXPECT_TRUE(ui.messages.empty());
  // 13 + 2 for the Tabellenstand, 6 for the office name and code, 563 points of 29 bytes, 2 for
  // the office end and 1 for the table end.
  ASSERT_EQ(linked.size(), 16351u);
  EXPECT_EQ(fits.text_image.substr(4, 2), PackWord(0x8008 + 16351));
  // The parameter list closes the content: one 19-byte record, whose own zero is the first of the
  // three, and the two end zeros.
  EXPECT_EQ(fits.text_image.substr(16380 - 21, 21), Bytes("0001 Druck     bar") + B({0, 0, 0}));
  ExpectSealed(fits.text_image, 1, 16380);

  // One more character in the Tabellenstand brings the content to 16381. The KV3 layout still
  // fits, which is why the message is the one without KV3.
  const TableImages overflows = Build(test::GenerateTables(1, 563, "12345678901234"));
  EXPECT_FALSE(overflows.built);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Abbruch: Überlauffehler der Tabellen!"});
}

TEST_F(TableImageTest, AFailedKv3BlockLeavesTheTextLayoutIntact) {
  // The office "Leer" ends right after its code: the first of the three zeros closes the code, the
  // other two the office. Linking accepts this, and the refusal comes from the KV3 build.
  const Bytes mes = Bytes("V1") + B({0, 0}) + "Leer" + B({0}) + "001" + B({0, 0, 0}) + "Nord" +
                    B({0}) + "123" + B({0}) + "00004711 0100-0050Tank " + B({0, 255, 0, 0, 0});
  const Bytes zuo = Bytes("000047110017") + B({0, 0});
  const Bytes par = Bytes("0017 Druck     bar") + B({0, 0, 0});
  const Bytes linked_table = LinkTables(mes, zuo, ui);
  const TableImages images = BuildTableImages(mes, par, linked_table, ui);
  ASSERT_TRUE(images.built);
  // The reason is handed back in kv3_failure and not shown, so a caller has to look at it even
  // when built is true.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(images.kv3_failure, "Zum Amt 001 gibt es keine Messstellen.");
  EXPECT_EQ(Kv3RefusalMessage(images.kv3_failure),
            "Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n"
            "Zum Amt 001 gibt es keine Messstellen.");
  // The second address is the first plus the size of the linked table, and both tables follow
  // unchanged.
  const Bytes text = B({0x08, 0x80, 0, 0}) +
                     PackWord(0x8008 + static_cast<unsigned>(linked_table.size())) + B({0, 0}) +
                     linked_table + par;
  EXPECT_EQ(images.text_image.substr(0, text.size()), text);
  ExpectSealed(images.text_image, 1, text.size());
}

TEST_F(TableImageTest, APointLinkedWithoutParametersMarksTheKv3Image) {
  const Bytes mes = Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                    "00004711 0100-0050Tank " + B({0, 255, 0, 0, 0});
  // Assigns a parameter to point 00000001 and none to 00004711, so linking has to ask before it
  // goes on.
  const Bytes zuo = Bytes("000000010017") + B({0, 0});
  const Bytes linked_table = LinkTables(mes, zuo, ui);  // the warning is answered OK
  ASSERT_EQ(ui.confirms.size(), 1u);
  const TableImages images =
      BuildTableImages(mes, Bytes("0017 Druck     bar") + B({0, 0, 0}), linked_table, ui);
  ASSERT_TRUE(images.built);
  EXPECT_EQ(images.kv3_failure, "Die Messstelle 00004711 hat keine Parameter.");
}

// The parser accepts 1001 points; the limit is applied by CheckPointLimit and again by
// BuildTableImages. These points would overflow the text layout too, at 29 bytes each, so the
// missing overflow message shows that the count is checked before the size.
TEST_F(TableImageTest, MoreThan1000PointsAreRefusedBeforeAnythingElse) {
  const test::GeneratedTables t = test::GenerateTables(1, 1001, "V1");
  const Bytes mes = ParseMesTable(t.mes_text, ui);
  EXPECT_EQ(CountMeasuringPoints(mes), 1001u);
  EXPECT_FALSE(CheckPointLimit(mes, ui));
  const Bytes linked_table = LinkTables(mes, ParseZuoTable(t.zuo_text, ui), ui);
  const TableImages images = BuildTableImages(mes, ParseParTable(t.par_text, ui), linked_table, ui);
  EXPECT_FALSE(images.built);
  const std::string refusal =
      "Abbruch: Die Messstellentabelle enthält 1001 Messstellen, eine Kelvane kann höchstens "
      "1000 aufnehmen!";
  // One refusal from the direct check and one from the build; parsing and linking add none.
  EXPECT_EQ(ui.messages, (std::vector<std::string>{refusal, refusal}));

  ui.messages.clear();
  // Exactly 1000 is still allowed, and the count runs across both offices.
  EXPECT_TRUE(CheckPointLimit(ParseMesTable(test::GenerateTables(2, 500, "V1").mes_text, ui), ui));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace kv
