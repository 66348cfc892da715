/*
 * Checks the builders of the KV3 blocks byte for byte against expectations put together by hand.
 * Each builder takes a table as bytes with 0 and 255 as separators and returns packed records; the
 * parameter, office and point builders also put a four-byte count in front and report a refusal as
 * a failure text in the returned block. The fill to a multiple of four is a separate function that
 * works from the block's size, so the tests check it beside the builders. The point block is the
 * most involved, since its records lead to parameter lists stored behind them.
 */
#include "tables/kv3_blocks.h"

#include <gtest/gtest.h>

#include "table_fixtures.h"
#include "tables/mes_table.h"
#include "tables/table_link.h"

namespace kv {
namespace {

using test::B;
using test::FFs;

// A LinkedMesTable record: number, Differenz values, designation, 0, the list, 255.
Bytes LinkedRecord(const std::string& number, const std::string& fields, const std::string& list) {
  // The fields are two Differenz values of five characters and a designation of five, run together
  // without separators. With the 8-digit number that makes 23 bytes before the 0, a length the
  // failure cases below break on purpose.
  return number + fields + B({0}) + list + B({255});
}

TEST(Kv3FillTest, BringsBlocksToAMultipleOfFour) {
  // A size that is already a multiple of four gets four more bytes, never none: 48 gives 4, while
  // 13 gives 3 and ends at 16.
  EXPECT_EQ(Kv3Fill(0), FFs(4));
  EXPECT_EQ(Kv3Fill(1), FFs(3));
  EXPECT_EQ(Kv3Fill(3), FFs(1));
  EXPECT_EQ(Kv3Fill(4), FFs(4));
  EXPECT_EQ(Kv3Fill(13), FFs(3));
  EXPECT_EQ(Kv3Fill(48), FFs(4));
}

TEST(BuildStandBlockTest, CutsTheTabellenstandToTwelve) {
  // The closing 0 is added after the cut and counts towards the fill: 12 + 1 = 13 bytes need 3
  // more to reach 16. "V12" with its 0 is 4 bytes and so gets a full 4.
  const Bytes long_stand = BuildStandBlock(Bytes("1234567890123456") + B({0, 0, 0}));
  EXPECT_EQ(long_stand, Bytes("123456789012") + B({0}));
  EXPECT_EQ(long_stand.size() + Kv3Fill(long_stand.size()).size(), 16u);
  const Bytes short_stand = BuildStandBlock(Bytes("V12") + B({0, 0, 0}));
  EXPECT_EQ(short_stand, Bytes("V12") + B({0}));
  EXPECT_EQ(Kv3Fill(short_stand.size()).size(), 4u);
}

TEST(BuildParBlockTest, PacksTheGoodParameterList) {
  const Kv3Block block = BuildParBlock(test::GoodParTable());
  ASSERT_FALSE(block.Failed()) << block.failure;
  // Each record takes 14 bytes: the number as two BCD bytes, 9 characters of designation and 3 of
  // unit. The count leads and two 255s close the list.
  EXPECT_EQ(block.bytes, B({3, 0, 0, 0}) +                                           //
                             B({0x17, 0x00}) + "Druck    " + "bar" +                 //
                             B({0x03, 0x00}) + "Temperatu" + B({31}) + "C " +        //
                             B({0x23, 0x10}) + "F" + B({125}) + "llstand" + "%  " +  //
                             B({255, 255}));
  EXPECT_EQ(block.bytes.size(), 48u);  // 4 + 3 × 14 + 2
  EXPECT_EQ(Kv3Fill(block.bytes.size()).size(), 4u);
}

TEST(BuildParBlockTest, AnEmptyListAndFaultyRecords) {
  // A list without records is valid and gives just the count 0 and the end mark.
  const Kv3Block empty = BuildParBlock(B({0, 0}));
  EXPECT_EQ(empty.bytes, B({0, 0, 0, 0, 255, 255}));
  // The first record is 17 bytes long where the others have 18, the second has no blank after its
  // number, and the third has a letter in the number. All three must give the same message.
  for (const Bytes& faulty :
       {Bytes("0017 Druck    bar") + B({0, 0, 0}), Bytes("0017_Druck     bar") + B({0, 0, 0}),
        Bytes("00a7 Druck     bar") + B({0, 0, 0})}) {
    const Kv3Block block = BuildParBlock(faulty);
    EXPECT_TRUE(block.Failed());
    EXPECT_EQ(block.failure, "Die Parameterliste ist fehlerhaft.");
  }
}

TEST(BuildAmtBlockTest, PacksTheOfficesOfTheGoodTable) {
  const Kv3Block block = BuildAmtBlock(test::GoodMesTable());
  ASSERT_FALSE(block.Failed()) << block.failure;
  // An office takes 16 bytes, two of BCD number and 14 of name padded with blanks. Two of them
  // make 4 + 32 + 2 = 38 bytes, hence the fill of 2 up to 40.
  EXPECT_EQ(block.bytes, B({2, 0, 0, 0}) +                                            //
                             B({0x23, 0x01}) + "Nord " + B({93}) + "bergabe" + " " +  //
                             B({0x07, 0x00}) + "S" + B({125}) + "d" + std::string(11, ' ') +
                             B({255, 255}));
  EXPECT_EQ(Kv3Fill(block.bytes.size()).size(), 2u);
}

TEST(BuildMstBlockTest, TwoPointExampleHasItsOffsetsAndLists) {
  const Bytes linked = Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0}) +
                       LinkedRecord("00000001", " 0100-0050Tank ", "0017") +
                       LinkedRecord("00000002", " 0000 0000B    ", "00170003") + B({0, 0, 0});
  const Kv3Block block = BuildMstBlock(linked);
  ASSERT_FALSE(block.Failed()) << block.failure;
  // A point record has 18 bytes: number (4), office (2), two Differenz values (2 each),
  // designation (5), a 255 and the offset. The offset counts from its own position, not from the
  // start of the block: record 1 has it at byte 20 and its list at 44, so it is 24; record 2 has
  // it at 38 and its list at 48, so it is 10.
  const Bytes expected =
      B({2, 0, 0, 0}) +
      // record 1, bytes 4..21
      B({0x01, 0x00, 0x00, 0x00, 0x23, 0x01, 0x64, 0x00, 0xCE, 0xFF}) + "Tank " + B({255, 24, 0}) +
      // record 2, bytes 22..39
      B({0x02, 0x00, 0x00, 0x00, 0x23, 0x01, 0x00, 0x00, 0x00, 0x00}) + "B    " + B({255, 10, 0}) +
      FFs(4) + B({0x17, 0x00, 255, 255}) +     // list 1 at byte 44
      B({0x17, 0x00, 0x03, 0x00, 255, 255}) +  // list 2 at byte 48
      FFs(4);
  EXPECT_EQ(block.bytes, expected);
  // Each offset leads from its own field to its list.
  EXPECT_EQ(Byte(block.bytes[20]), 24u);
  EXPECT_EQ(block.bytes.substr(44, 4), B({0x17, 0x00, 255, 255}));
  EXPECT_EQ(Byte(block.bytes[38]), 10u);
  EXPECT_EQ(block.bytes.substr(38 + 10, 6), B({0x17, 0x00, 0x03, 0x00, 255, 255}));
}

TEST(BuildMstBlockTest, PointsOfAllOfficesInTableOrder) {
  const Kv3Block block = BuildMstBlock(test::GoodLinkedTable());
  ASSERT_FALSE(block.Failed()) << block.failure;
  // Three records end at byte 58 and four FFs follow, so the lists start at 62. The offset fields
  // at 20, 38 and 56 give 62 - 20 = 42, 68 - 38 = 30 and 72 - 56 = 16. The third point carries
  // office 0007, so the office number is taken afresh when the office changes.
  const Bytes expected =
      B({3, 0, 0, 0}) + B({0x11, 0x47, 0x00, 0x00, 0x23, 0x01, 0x64, 0x00, 0xCE, 0xFF}) + "Tank " +
      B({255, 42, 0}) + B({0x12, 0x47, 0x00, 0x00, 0x23, 0x01, 0xFF, 0xFF, 0x0F, 0x27}) + B({92}) +
      "l" + B({31}) + "C " + B({255, 30, 0}) +
      B({0x78, 0x56, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00, 0xF1, 0xD8}) + "Druck" + B({255, 16, 0}) +
      FFs(4) + B({0x17, 0x00, 0x03, 0x00, 255, 255}) + B({0x03, 0x00, 255, 255}) +
      B({0x23, 0x10, 0x17, 0x00, 0x03, 0x00, 255, 255}) + FFs(4);
  EXPECT_EQ(block.bytes, expected);
}

TEST(BuildMstBlockTest, FailsWithItsReason) {
  // These parts are valid, so each case below fails for the one thing it changes.
  const Bytes head = Bytes("V1") + B({0, 0});
  const Bytes nord = Bytes("Nord") + B({0}) + "123" + B({0});
  const Bytes point = LinkedRecord("00004711", " 0100-0050Tank ", "0017");
  struct Case {
    const char* name;
    Bytes linked;
    std::string failure;
  };
  // An empty office or list is reported with its number, whereas malformed bytes get one general
  // message. The first two cases also hold valid points, which must not hide the faulty entry.
  const Case cases[] = {
      {"office without points",
       head + "Leer" + B({0}) + "001" + B({0, 0, 0}) + nord + point + B({0, 0, 0}),
       "Zum Amt 001 gibt es keine Messstellen."},
      {"point without parameters",
       head + nord + point + LinkedRecord("00004712", " 0100-0050Tank ", "") + B({0, 0, 0}),
       "Die Messstelle 00004712 hat keine Parameter."},
      {"list not of 4-digit groups",
       head + nord + LinkedRecord("00004711", " 0100-0050Tank ", "00170") + B({0, 0, 0}),
       "Die Messstellentabelle ist fehlerhaft."},
      {"Differenz not packable",
       head + nord + LinkedRecord("00004711", "+0100-0050Tank ", "0017") + B({0, 0, 0}),
       "Die Messstellentabelle ist fehlerhaft."},
      {"record of 22 bytes",
       head + nord + LinkedRecord("00004711", " 0100-0050Tank", "0017") + B({0, 0, 0}),
       "Die Messstellentabelle ist fehlerhaft."},
  };
  for (const Case& c : cases) {
    const Kv3Block block = BuildMstBlock(c.linked);
    EXPECT_EQ(block.failure, c.failure) << c.name;
  }
}

TEST(BuildMstBlockTest, HoldsAtMost1000Points) {
  // The points differ only in their number, and each has a list of one parameter, which takes 4
  // bytes in the block.
  auto linked_with = [](std::size_t points) {
    Bytes linked = Bytes("V1") + B({0, 0}) + "Nord" + B({0}) + "123" + B({0});
    for (std::size_t i = 0; i < points; ++i) {
      linked += LinkedRecord(test::Digits(i, 8), " 0100-0050Tank ", "0017");
    }
    return linked + B({0, 0, 0});
  };
  const Kv3Block thousand = BuildMstBlock(linked_with(1000));
  ASSERT_FALSE(thousand.Failed()) << thousand.failure;
  // 1000 is 0x03E8. The largest offset belongs to the first record: its list starts at 4 + 18000 +
  // 4 = 18008 and its field at 20, which makes 17988, more than one byte can hold.
  EXPECT_EQ(thousand.bytes.substr(0, 4), B({0xE8, 0x03, 0, 0}));
  EXPECT_EQ(thousand.bytes.size(), 4 + 18 * 1000 + 4 + 4 * 1000 + 4u);
  EXPECT_EQ(BuildMstBlock(linked_with(1001)).failure,
            "Die Tabelle enthält mehr als 1000 Messstellen.");
}

}  // namespace
}  // namespace kv
