// kvtool query: the queries of the data exchange window from the command line, in virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// Runs the query command in process and compares three things: the values on the output, the
// messages on the error stream and the requests that reached the simulated device. Each tool
// object brings its own device, which starts from the same values, so exact numbers can be
// expected. A later answer of the same device differs slightly, and the cyclic test relies on
// that.
const char* const kDevice = "sim:KV3?line=9600O";
const std::string kGoodMes = std::string(KV_TEST_DATA_DIR) + "/tables/good.mes";

std::vector<std::string> Requests(const SimDevice& device) {
  std::vector<std::string> out;
  for (const Bytes& unit : device.units()) {
    // Keeps the units that begin with one of the four query letters and drops the "S" and "A" of
    // the handshake around them. An empty unit has no first byte and is skipped first.
    if (!unit.empty() && std::string("ZJPT").find(unit[0]) != std::string::npos) {
      out.push_back(unit);
    }
  }
  return out;
}

TEST(KvtoolQuery, CollectiveQueryPrintsRowsOfThreeWithDesignations) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--port", kDevice, "query", "P", "--mes", kGoodMes});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The device's first answer: its six values, each a little off its base but the first.
  EXPECT_EQ(r.out,
            "   Tank : 0017   12.34 |   Tank : 0003    1.08 |   Öl°C : 0003 + 20.48 \n"
            "   Druck: 1023   98.11 |   Druck: 0017 - -0.40 |   Druck: 0003    3.24 \n");
  // A collective query is the bare letter, without fields and without a carriage return.
  EXPECT_EQ(Requests(kvtool.devices.DeviceFor(kDevice)), std::vector<std::string>{"P"});
}

TEST(KvtoolQuery, SingleQueriesPrintTheirEntry) {
  struct Case {
    std::vector<std::string> args;
    std::string request;
    std::string out;
    std::string err;
  };
  // Expected when --akz and --mst are given together, as in the second and fourth case, but not
  // for --akz alone. It is a hint only: the query still runs and the status is 0.
  const std::string notice =
      "Hinweis: Amtskennzeichen ist redundant und wird deshalb von der Kelvane nicht "
      "ausgewertet!\n\n";
  // A request has fixed columns: the letter, three places for --akz, a space, eight for --mst, a
  // colon, a space and four for --par, then a carriage return. Missing fields are filled with
  // spaces, so "J007" is followed by 15 of them, and the colon goes as well when the number is
  // missing. On the output, a third entry ends its row with a newline, while a shorter row stays
  // open after " |".
  const std::vector<Case> cases = {
      {{"Z", "--mst", "00004711", "--par", "0003"},
       "Z    00004711: 0003\r",
       "00004711: 0003    1.08 |",
       ""},
      {{"Z", "--mst", "00004711", "--par", "0017", "--akz", "123", "--mes", kGoodMes},
       "Z123 00004711: 0017\r",
       "   Tank : 0017   12.34 |",
       notice},
      {{"J", "--akz", "007"},
       "J007               \r",
       "12345678: 1023   98.11 |12345678: 0017 - -0.40 |12345678: 0003    3.24 \n",
       ""},
      {{"J", "--mst", "00004712", "--akz", "123"},
       "J123 00004712:     \r",
       "00004712: 0003 + 20.48 |",
       notice},
      // A point without values: nothing to show, the exchange is still answered.
      {{"J", "--mst", "00000001", "--par", "0001"}, "J    00000001: 0001\r", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    test::InProcessKvtool kvtool;
    std::vector<std::string> args{"--port", kDevice, "query"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = kvtool.Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The comparison covers the whole list, so a repeated or additional query would fail here too.
    EXPECT_EQ(Requests(kvtool.devices.DeviceFor(kDevice)), std::vector<std::string>{c.request});
  }
}

TEST(KvtoolQuery, TimeGoesToTheLogOnly) {
  test::InProcessKvtool kvtool;
  auto r = kvtool.Run({"--port", kDevice, "query", "T"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = kvtool.Run({"--port", kDevice, "query", "T", "--log"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The last "T" is the start of the device's answer. The time follows it and then the tail, so
  // only the parts around the time can be compared literally.
  const std::string head = "PC -> KV  S\nPC <- KV  A\nPC -> KV  T\nPC <- KV  T";
  ASSERT_EQ(r.out.substr(0, head.size()), head) << r.out;
  const std::string tail = "<CR>\nPC -> KV  A\n";
  // Stops the test before the subtraction below could go under zero. The answer has 17 characters
  // between head and tail, and of these only the number is checked.
  ASSERT_GE(r.out.size(), head.size() + 17 + tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(r.out.size(), head.size() + 17 + tail.size()) << r.out;
}

TEST(KvtoolQuery, LogLinesComeBeforeTheValues) {
  test::InProcessKvtool kvtool;
  const auto r =
      kvtool.Run({"--port", kDevice, "query", "Z", "--mst", "12345678", "--par", "1023", "--log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "PC -> KV  S\nPC <- KV  A\nPC -> KV  Z    12345678: 1023<CR>\n"
            "PC <- KV  Z12345678: 1023   98.11 <CR>\nPC -> KV  A\n"
            "12345678: 1023   98.11 |");
}

TEST(KvtoolQuery, CyclesRunTheCyclicQueryWithItsPause) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--port", kDevice, "query", "P", "--cycles", "3", "--mes", kGoodMes});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Requests(kvtool.devices.DeviceFor(kDevice)), (std::vector<std::string>{"P", "P", "P"}));
  // Three displays of two rows each, the values moving between them.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Cuts the output at each newline. It relies on the text ending with one, which holds here
  // because six values fill two rows of three.
  while (start < r.out.size()) {
    const std::size_t end = r.out.find('\n', start);
    lines.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0].substr(0, 23), "   Tank : 0017   12.34 ");
  EXPECT_EQ(lines[2].substr(0, 23), "   Tank : 0017   12.35 ");
  EXPECT_EQ(lines[4].substr(0, 23), "   Tank : 0017   12.36 ");
  // Two pauses of ten seconds between the three queries, none after the last.
  EXPECT_GE(r.seconds, 20.0);
  // Leaves up to five seconds for the three exchanges. A third pause would bring the run to at
  // least 30 s and fail here.
  EXPECT_LT(r.seconds, 25.0);
}

TEST(KvtoolQuery, FailuresAndWrongUse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;
  };
  // Status 1 stands for fields that are refused and for a device or port that fails, status 2 for
  // a command line that cannot be used. "0000471" has seven digits and is therefore a refused
  // field. A count of 2 is valid in itself, but not together with Z.
  const std::vector<Case> cases = {
      {{"--port", kDevice, "query", "Z", "--mst", "0000471", "--par", "0003"},
       1,
       "Das Feld  > Messstellennummer <  muss leer sein oder acht Ziffern enthalten!"},
      {{"--port", kDevice, "query", "Z", "--mst", "00004711"},
       1,
       "Parameter und Messstellennummer müssen einen eingegeben sein!"},
      {{"--port", kDevice, "query", "J"}, 1, "Mindestens eines der drei Felder"},
      {{"--port", "sim:KV3?line=9600O&silent=*", "query", "P"},
       1,
       "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!"},
      {{"--port", "sim:KV3?line=9600O&openfail=*", "query", "T"}, 1, "COM1: lässt sich nicht"},
      {{"--port", kDevice, "query"}, 2, "kvtool query: Z, J, P oder T erwartet"},
      {{"--port", kDevice, "query", "X"}, 2, "kvtool query: Z, J, P oder T erwartet"},
      {{"--port", kDevice, "query", "Z", "--cycles", "2"}, 2, "kvtool query: --cycles"},
      {{"--port", kDevice, "query", "P", "--cycles", "0"}, 2, "kvtool query: --cycles"},
      {{"--port", kDevice, "query", "P", "--akz"}, 2, "kvtool query: --akz braucht einen Wert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    test::InProcessKvtool kvtool;
    const auto r = kvtool.Run(c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the start is compared, because further text may follow the message.
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(KvtoolQuery, UnreadableTableIsReportedAndTheQueryRunsWithoutNames) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--port", kDevice, "query", "Z", "--mst", "00004711", "--par", "0017",
                             "--mes", "fehlt.mes"});
  // The table supplies nothing but names, so a missing one costs a message and not the query.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("Fehler beim Lesen der Datei: ", 0), 0u) << r.err;
  // The point appears under its number, as in a query without --mes.
  EXPECT_EQ(r.out, "00004711: 0017   12.34 |");
}

}  // namespace
}  // namespace kv
