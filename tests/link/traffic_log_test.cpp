#include "link/traffic_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/bytes.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using test::FakeClock;
using test::RecordingUi;

class TrafficLogTest : public ::testing::Test {
 protected:
  FakeClock clock;
  RecordingUi ui{clock};
  TextBox datanz;
  TrafficLog log{datanz, ui};
};

TEST_F(TrafficLogTest, EntriesBecomeLinesJoinedByCrLf) {
  log.AppendEntry("TS");
  EXPECT_EQ(datanz.text, "PC -> KV  S");  // no line break before the first line
  log.AppendEntry("RA");
  EXPECT_EQ(datanz.text, "PC -> KV  S\r\nPC <- KV  A");
  log.AppendEntry("TP");
  log.AppendEntry(std::string("RE") + '\r');
  log.AppendEntry("T");
  EXPECT_EQ(datanz.text,
            "PC -> KV  S\r\nPC <- KV  A\r\nPC -> KV  P\r\nPC <- KV  E<CR>\r\nPC -> KV  ");
}

TEST_F(TrafficLogTest, LinesOfTheEntriesTheEngineMakes) {
  struct Case {
    std::string entry;
    std::string line;
  };
  const Case cases[] = {
      {"TS", "PC -> KV  S"},
      {"RA", "PC <- KV  A"},
      {"RAK", "PC <- KV  AK"},
      {"TJ    12345678: 0017\r", "PC -> KV  J    12345678: 0017<CR>"},
      {"RN", "PC <- KV  N"},
      {"RR", "PC <- KV  R"},
      {"TA", "PC -> KV  A"},
      {"TN", "PC -> KV  N"},
      // Only "T" marks a sent entry; anything else counts as received.
      {"XQ", "PC <- KV  Q"},
      {"tS", "PC <- KV  S"},
      {"", "PC <- KV  "},
      {"R", "PC <- KV  "},
      {"R\r", "PC <- KV  <CR>"},
      // Only the final CR is examined: one inside stays and breaks the line in the view.
      {"RA\rB", "PC <- KV  A\rB"},
      {"RA\r\r", "PC <- KV  A\r<CR>"},
      {"RA\r\n", "PC <- KV  A\r\n"},
      // Device bytes are code page 1252; the view holds UTF-8.
      {"R\xE4\x80\r", "PC <- KV  \xC3\xA4\xE2\x82\xAC<CR>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrafficLog::EntryLine(c.entry, Peer::kKelvane), c.line) << c.entry;
  }
}

TEST_F(TrafficLogTest, ModemWindowShowsItsOwnDirectionTexts) {
  TextBox box;
  TrafficLog modem(box, ui, Peer::kModem);
  modem.AppendEntry("TS");
  modem.AppendEntry("RA");
  modem.AppendEntry(std::string("T*012 181226 0930") + '\r');
  modem.AppendEntry("RNR");
  EXPECT_EQ(box.text,
            "PC -> Modem  S\r\nPC <- Modem  A\r\nPC -> Modem  *012 181226 0930<CR>\r\n"
            "PC <- Modem  NR");
}

TEST_F(TrafficLogTest, CaretFollowsTheNewestLineInCharacters) {
  log.AppendEntry("TS");
  EXPECT_EQ(datanz.caret, 11u);
  log.AppendEntry("R\xE4");  // one character, two bytes in the view
  EXPECT_EQ(datanz.text.size(), 11u + 2u + 10u + 2u);
  EXPECT_EQ(datanz.caret, 11u + 2u + 11u);
}

TEST_F(TrafficLogTest, EveryEntryLetsTheLineShowAtOnce) {
  std::vector<std::string> seen;
  ui.on_yield = [&] { seen.push_back(datanz.text); };
  log.AppendEntry("TS");
  log.AppendEntry("RA");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "PC -> KV  S");
  EXPECT_EQ(seen[1], "PC -> KV  S\r\nPC <- KV  A");
  EXPECT_DOUBLE_EQ(clock.Now(), 0.0);  // pumping does not sleep
}

TEST_F(TrafficLogTest, ClearEmptiesTheViewSoTheNextLineHasNoBreakBeforeIt) {
  log.AppendEntry("TS");
  log.Clear();
  EXPECT_EQ(datanz.text, "");
  EXPECT_EQ(datanz.caret, 0u);
  log.AppendEntry("TA");
  EXPECT_EQ(datanz.text, "PC -> KV  A");
  // A view a caller emptied by hand counts as empty too.
  datanz.text.clear();
  log.AppendEntry("TN");
  EXPECT_EQ(datanz.text, "PC -> KV  N");
}

// A box that is never cleared keeps its newest whole lines and stays within its bound.
TEST_F(TrafficLogTest, ABoxNeverClearedKeepsItsNewestWholeLines) {
  std::size_t longest = 0;
  for (int i = 0; i < 20000; ++i) {
    log.AppendEntry("R" + std::to_string(i) + "\xb0");  // a degree sign: two bytes shown
    longest = std::max(longest, datanz.text.size());
  }
  EXPECT_LE(longest, kTrafficLogLimit);
  EXPECT_GE(datanz.text.size(), kTrafficLogKeep);
  const std::string last = "PC <- KV  19999\xc2\xb0";
  ASSERT_GE(datanz.text.size(), last.size());
  EXPECT_EQ(datanz.text.substr(datanz.text.size() - last.size()), last);
  // Starts with a whole line and holds every line after it, in order.
  ASSERT_EQ(datanz.text.rfind("PC <- KV  ", 0), 0u);
  const int first = std::stoi(datanz.text.substr(10));
  const std::string expected_second = "\r\nPC <- KV  " + std::to_string(first + 1) + "\xc2\xb0";
  EXPECT_NE(datanz.text.find(expected_second), std::string::npos);
  EXPECT_EQ(datanz.caret, CharacterCount(datanz.text));
}

}  // namespace
}  // namespace kv
