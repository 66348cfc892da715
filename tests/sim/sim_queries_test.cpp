/*
 * Checks how a simulated device answers queries for its stored values and its clock, and how those
 * values are loaded and altered. Query wraps a request in a call and its closing acknowledgment,
 * so the tests compare only the reply between them. Points supplies fixed texts for exact
 * comparison, while the drift test uses real numbers. The SimValues tests need no line: they call
 * the parsers directly, first on text and then through a file named in a device name.
 */
#include <gtest/gtest.h>

#include "sim/sim_config.h"
#include "sim/sim_values.h"
#include "sim_line.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::SimLine;

// Values that stay as they are from query to query.
SimConfig Points() {
  // None of these values is a number, so drift leaves them alone. Points and parameters repeat
  // across entries, which lets a filter by office, point or parameter each select a different set.
  SimConfig config;
  config.line = LineSettings{9600, 'E', 7, 1};
  config.values = std::vector<SimValue>{
      {"123", "00004711", "0100", 'g', "-----"},
      {"123", "00004711", "0200", ' ', "  ok "},
      {"123", "00004712", "0100", ' ', "  off"},
      {"456", "00008001", "0100", '+', "hoch "},
  };
  return config;
}

Bytes Query(SimLine& line, const Bytes& request) {
  EXPECT_EQ(line.Talk("S"), "A");
  const Bytes reply = line.Talk(request);
  line.Talk("A");
  return reply;
}

TEST(SimQueries, EachRequestGetsItsEntries) {
  struct Case {
    const char* what;
    Bytes request;
    Bytes reply;
  };
  // An entry is point (8), colon and blank, parameter (4), blank, mark, blank, value (5), blank:
  // 23 characters. The office is not part of it.
  const Bytes e1 = "00004711: 0100 g ----- ";
  const Bytes e2 = "00004711: 0200     ok  ";
  const Bytes e3 = "00004712: 0100     off ";
  const Bytes e4 = "00008001: 0100 + hoch  ";
  ASSERT_EQ(e1.size(), 23u);
  // Z must name both point and parameter and is refused when nothing matches. J with both gives a
  // single frame; with fewer it gives a list closed by "E", so a search without a match is a bare
  // "E" and not a refusal. Once a point is given the office is not compared: Z456 and J999 still
  // find a point of office 123. The letter stands before the first entry only.
  const Case cases[] = {
      {"Z", "Z    00004711: 0200\r", "Z" + e2 + "\r"},
      {"Z with office code", "Z456 00004712: 0100\r", "Z" + e3 + "\r"},
      {"Z without a match", "Z    00004711: 0300\r", "R"},
      {"J point and parameter: one frame", "J    00004711: 0100\r", "J" + e1 + "\r"},
      {"J point", "J    00004711:     \r", "J" + e1 + "\r" + e2 + "\rE\r"},
      {"J point names its office", "J999 00004712:     \r", "J" + e3 + "\rE\r"},
      {"J office", "J123               \r", "J" + e1 + "\r" + e2 + "\r" + e3 + "\rE\r"},
      {"J parameter", "J              0100\r", "J" + e1 + "\r" + e3 + "\r" + e4 + "\rE\r"},
      {"J office and parameter", "J456           0100\r", "J" + e4 + "\rE\r"},
      {"J without a match", "J    00000000:     \r", "E\r"},
      {"P", "P", "P" + e1 + "\r" + e2 + "\r" + e3 + "\r" + e4 + "\rE\r"},
      {"Z without parameter", "Z    00004711:     \r", "R"},
      {"J with nothing", "J                  \r", "R"},
      {"a letter in the point", "Z    0000471x: 0100\r", "R"},
      {"too short", "Z    00004711:0100\r", "R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device for each case, so no call or step count carries over.
    SimLine line(Points());
    line.Open("9600,E,7,1");
    EXPECT_EQ(Query(line, c.request), c.reply);
  }
}

TEST(SimQueries, TimeIsTheDevicesClock) {
  SimLine line(Points());
  line.Open("9600,E,7,1");
  const Bytes reply = Query(line, "T");
  ASSERT_EQ(reply.size(), 19u) << reply;
  EXPECT_EQ(reply[0], 'T');
  // A 9 stands for any digit; every other character must appear as written.
  const Bytes form = "T99.99.99 99:99:99\r";
  for (std::size_t i = 1; i < reply.size(); ++i) {
    if (form[i] == '9') {
      EXPECT_TRUE(reply[i] >= '0' && reply[i] <= '9') << reply;
    } else {
      EXPECT_EQ(reply[i], form[i]) << reply;
    }
  }
}

TEST(SimQueries, NotYetBeforeTheReplyWhenTheScriptSaysSo) {
  SimConfig config = Points();
  // The call "S" is step 1 and the request step 2, so the two "N" come before the reply and not
  // before the admission.
  config.faults.push_back({SimFaultKind::kNotYet, {2}, "", 2});
  SimLine line(config);
  line.Open("9600,E,7,1");
  EXPECT_EQ(line.Talk("S"), "A");
  EXPECT_EQ(line.Talk("P", 2.0).substr(0, 3), "NNP");
}

TEST(SimQueries, NumbersChangeALittleFromQueryToQuery) {
  SimConfig config;
  config.values = std::vector<SimValue>{{"123", "00004711", "0100", ' ', "12.34"},
                                        {"123", "00004712", "0100", ' ', " 0.5"}};
  SimLine line(config);
  line.Open("9600,E,7,1");
  std::vector<Bytes> seen;
  for (int i = 0; i < 8; ++i) {
    const Bytes reply = Query(line, "J    00004711: 0100\r");
    ASSERT_EQ(reply.size(), 25u) << reply;
    // The value starts after the letter and 17 characters of the entry: 1 + 8 + 2 + 4 + 3 = 18.
    seen.push_back(reply.substr(18, 5));
  }
  EXPECT_EQ(seen.front(), "12.34");
  // The last decimal place moves by 0, 1, 2, 1, 0, -1, -2, -1, measured from the configured value
  // and not from the previous reply, so the changes never add up.
  EXPECT_EQ(seen, (std::vector<Bytes>{"12.34", "12.35", "12.36", "12.35", "12.34", "12.33", "12.32",
                                      "12.33"}));
  // The third argument shifts the start of that cycle: here query 0 is already at -2, and the step
  // is a tenth because the text has one decimal.
  EXPECT_EQ(DriftedValue(" 0.5", 0, 2), " 0.3");
  // Two steps up would be 100.01, six characters for a field of five, so the text stays.
  EXPECT_EQ(DriftedValue("99.99", 2, 0), "99.99");  // would not fit
  EXPECT_EQ(DriftedValue("-----", 3, 0), "-----");
  EXPECT_EQ(DriftedValue("  1e3", 1, 0), "  1e3");
  EXPECT_EQ(DriftedValue("  100", 1, 0), "  101");
}

TEST(SimValues, ValuesFileAndItsFaults) {
  // Comment and blank lines are skipped, CR LF and tabs are accepted, "_" stands for a blank mark,
  // and a short value is padded on the left to five characters.
  const auto values = ParseSimValues(
      "# Amt Messstelle Parameter Bewertung Wert\r\n123 00004711 0100 g 12.34\r\n\r\n"
      "  456\t00008001 0300 _ 7\n");
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].point, "00004711");
  EXPECT_EQ((*values)[0].mark, 'g');
  EXPECT_EQ((*values)[1].office, "456");
  EXPECT_EQ((*values)[1].mark, ' ');
  EXPECT_EQ((*values)[1].value, "    7");

  struct Bad {
    const char* text;
    const char* line;
  };
  // One column is wrong in each text: missing, too short, too long or one too many. The second
  // text shows that blank lines count towards the line number.
  const Bad bad[] = {
      {"123 00004711 0100 g\n", "Messwertdatei Zeile 1"},
      {"\n12 00004711 0100 g 1\n", "Messwertdatei Zeile 2"},
      {"123 0000471 0100 g 1\n", "Messwertdatei Zeile 1"},
      {"123 00004711 01000 g 1\n", "Messwertdatei Zeile 1"},
      {"123 00004711 0100 gg 1\n", "Messwertdatei Zeile 1"},
      {"123 00004711 0100 g 123456\n", "Messwertdatei Zeile 1"},
      {"123 00004711 0100 g 1 2\n", "Messwertdatei Zeile 1"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    std::string error;
    EXPECT_FALSE(ParseSimValues(b.text, &error));
    // Finding the text at position 0 means the message begins with it; the rest is left open.
    EXPECT_EQ(error.rfind(b.line, 0), 0u) << error;
  }
}

TEST(SimValues, TheValuesOptionOfADeviceName) {
  test::TempDir dir;
  dir.Write("werte.txt", "123 00004711 0100 g 12.34\n");
  std::string error;
  const auto config = ParseSimName("sim:KV3?values=" + dir.File("werte.txt"), true, &error);
  ASSERT_TRUE(config) << error;
  ASSERT_TRUE(config->values);
  EXPECT_EQ(config->values->size(), 1u);

  EXPECT_FALSE(ParseSimName("sim:KV3?values=" + dir.File("fehlt.txt"), true, &error));
  EXPECT_NE(error.find("fehlt.txt"), std::string::npos) << error;
  dir.Write("kaputt.txt", "123 00004711\n");
  EXPECT_FALSE(ParseSimName("sim:KV3?values=" + dir.File("kaputt.txt"), true, &error));
  // A fault inside the file reaches the caller with the line number from the values parser,
  // whereas a file that is not there is reported by its name.
  EXPECT_EQ(error.rfind("Messwertdatei Zeile 1", 0), 0u) << error;

  // Without the option the device serves its few default points.
  const auto plain = ParseSimName("sim:KV3");
  ASSERT_TRUE(plain);
  // Unset values mean that the option was not given; the default points are kept apart from the
  // configuration.
  EXPECT_FALSE(plain->values);
  EXPECT_FALSE(DefaultSimValues().empty());
}

}  // namespace
}  // namespace kv
