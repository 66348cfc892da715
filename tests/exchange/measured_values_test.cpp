/*
 * Checks how a device reply becomes the text of the value display and how designations are taken
 * from a measuring-point table. PointNamesOf reduces the table to 13-byte records, ValueEntries
 * splits a reply into entries and puts designations in place of numbers, and JoinValueEntries or
 * DisplayValueEntries makes the text. Replies and tables are mostly built by hand, so each limit
 * can be tested to the character.
 */
#include "exchange/measured_values.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "tables/mes_table.h"

namespace kv {
namespace {

using namespace std::string_literals;

// A 23-character entry: number, ": ", parameter, blank, rating mark, blank, value, blank.
Bytes Entry(const std::string& number, const std::string& par = "0100",
            const std::string& value = "12.34") {
  // The length of 23 holds for an eight-digit number, a four-character parameter and a
  // five-character value: 8 + 2 + 4 + 3 + 5 + 1.
  return number + ": " + par + " g " + value + " ";
}

Bytes Shown(const Bytes& reply, const Bytes& names = "") {
  return JoinValueEntries(ValueEntries(reply, names));
}

// The first character of a reply is never shown, so "x" alone counts as empty.
TEST(ShowValues, EmptyReplyShowsNothing) {
  EXPECT_EQ(Shown(""), "");
  EXPECT_EQ(Shown("x"), "");
  EXPECT_EQ(Shown("\r"), "");
}

TEST(ShowValues, OneFrameWithADesignation) {
  const Bytes reply = "x" + Entry("00004711") + "\r";
  ASSERT_EQ(Entry("00004711").size(), 23u);
  // "00004711" becomes three blanks and "Tank ", again eight characters, so the entry keeps its
  // width.
  EXPECT_EQ(Shown(reply, "00004711Tank "), "   Tank : 0100 g 12.34 |");
  // Without names the number stays.
  EXPECT_EQ(Shown(reply), Entry("00004711") + "|");
}

TEST(ShowValues, FourFramesMakeARowAndABit) {
  const Bytes reply = "?" + Entry("00000001") + "\r" + Entry("00000002") + "\r" +
                      Entry("00000003") + "\r" + Entry("00000004") + "\r";
  // The third entry closes its row with "\r\n" in place of the bar.
  EXPECT_EQ(Shown(reply), Entry("00000001") + "|" + Entry("00000002") + "|" + Entry("00000003") +
                              "\r\n" + Entry("00000004") + "|");
}

TEST(ShowValues, TheFinalEEndsTheDisplay) {
  const Bytes reply = "?" + Entry("00000001") + "\rE\r" + Entry("00000002") + "\r";
  EXPECT_EQ(Shown(reply), Entry("00000001") + "|");
  // Anything shorter than three characters ends it the same way.
  EXPECT_EQ(Shown("?" + Entry("00000001") + "\rab\r" + Entry("00000002") + "\r"),
            Entry("00000001") + "|");
  // Three characters are just enough to be shown.
  EXPECT_EQ(Shown("?abc\r"), "abc|");
}

// Of 30 characters 25 remain: the 23 of the entry and "AB". The swap of number for designation
// keeps that length.
TEST(ShowValues, LongEntryIsCutBeforeTheLookup) {
  const Bytes thirty = Entry("00004711") + "ABCDEFG";
  ASSERT_EQ(thirty.size(), 30u);
  EXPECT_EQ(Shown("?" + thirty + "\r", "00004711Tank "), "   Tank : 0100 g 12.34 AB|");
}

TEST(ShowValues, OnlyAColonAtTheNinthPlaceMarksANumber) {
  const Bytes entry = "00004711 : 0100 g 12.34";
  EXPECT_EQ(Shown("?" + entry + "\r", "00004711Tank "), entry + "|");
  // Nine characters with the colon are not enough either.
  EXPECT_EQ(Shown("?00004711:\r", "00004711Tank "), "00004711:|");
  // A number without a record keeps its digits.
  EXPECT_EQ(Shown("?" + Entry("00000815") + "\r", "00004711Tank "), Entry("00000815") + "|");
}

// In the second case the names split into "22222222" + "00004", "71100000" + "Feld " and
// "00004711" + "Tank ". The digits 00004711 also occur across the first two records, where a plain
// text search would find them first.
TEST(ShowValues, TheFirstOfTwoRecordsWins) {
  EXPECT_EQ(Shown("?" + Entry("00004711") + "\r", "00004711Erst 00004711Zweit"),
            "   Erst : 0100 g 12.34 |");
  // Records are compared whole: a number inside a designation does not count.
  EXPECT_EQ(Shown("?" + Entry("00004711") + "\r", "222222220000471100000Feld 00004711Tank "),
            "   Tank : 0100 g 12.34 |");
}

TEST(ShowValues, LastPartWithoutCrIsShownFromThreeCharacters) {
  EXPECT_EQ(Shown("?" + Entry("00000001") + "\r" + "0000"), Entry("00000001") + "|0000|");
  EXPECT_EQ(Shown("?" + Entry("00000001") + "\r" + "00"), Entry("00000001") + "|");
  EXPECT_EQ(Shown("?" + Entry("00004711"), "00004711Tank "), "   Tank : 0100 g 12.34 |");
}

// Inside an entry "|" is the device's ö, while between entries it is the separator. Conversion
// therefore has to come before joining, or the separators would turn into ö as well.
TEST(DisplayValueEntries, DeviceCharactersBecomeLettersInsideEntriesOnly) {
  const std::vector<Bytes> entries = ValueEntries(
      "?" + Entry("00000001") + "\r" + Entry("00000002") + "\r" + Entry("00000003") + "\r",
      "00000001K}hl 00000002[|~{ 00000003\x1c\x1d\x1f]\\");
  EXPECT_EQ(JoinValueEntries(entries),
            "   K}hl : 0100 g 12.34 |   [|~{ : 0100 g 12.34 |   \x1c\x1d\x1f]\\: 0100 g 12.34 "
            "\r\n");
  EXPECT_EQ(DisplayValueEntries(entries),
            "   Kühl : 0100 g 12.34 |   Äößä : 0100 g 12.34 |   âà°ÜÖ: 0100 g 12.34 \r\n");
}

// A table record holds number (8), two five-character limits and designation (5); only number and
// designation are kept. The literals are split where a digit follows \0, because "\0123" would be
// read as an octal escape, and the s suffix keeps the zero bytes.
TEST(PointNamesOf, TheRecordsOfAMeasuringPointTable) {
  // The worked example's table, and a second office with two points.
  const Bytes example =
      "V1\0\0Nord\0"
      "123\0"
      "00004711 0100-0050Tank \0\xff\0\0\0"s;
  EXPECT_EQ(PointNamesOf(example), "00004711Tank ");
  const Bytes two =
      "V1\0\0Sued\0"
      "456\0"
      "00000001 0000 0000K}hl \0\xff"
      "00000002-0001 0002Ofen \0\xff\0\0\0"s;
  EXPECT_EQ(PointNamesOf(two), "00000001K}hl 00000002Ofen ");
  EXPECT_EQ(PointNamesOf(""), "");
  // A table cut inside a record still gives whole records.
  EXPECT_EQ(PointNamesOf("\0"
                         "0000471"s),
            "");
  // The number is complete here, so the cut designation "Ta" is padded with blanks to five
  // characters.
  EXPECT_EQ(PointNamesOf("\0"
                         "00004711 0100-0050Ta"s),
            "00004711Ta   ");
}

TEST(PointNamesOf, TakesWhatTheParserBuilds) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  const Bytes text =
      "/S/\"V1\"\r/A/\"Nord\"/Z/\"123\"\r/N/\"00004711\"/D/\" 0100\"/M/\"-0050\"/T/\"Kühl\"\r"
      "/N/\"12345678\"/D/\" 0001\"/M/\" 0002\"/T/\"Ofen2\"\r/B/ Ende\r/E/\r";
  // The literal is UTF-8 while the parser is given Windows-1252, hence the conversion. The parser
  // then stores ü as the device's "}" and pads "K}hl" to five characters.
  const Bytes table = ParseMesTable(Utf8ToCp1252(text), ui);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
  EXPECT_EQ(PointNamesOf(table), "00004711K}hl 12345678Ofen2");
}

}  // namespace
}  // namespace kv
