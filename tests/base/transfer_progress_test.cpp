/*
 * Checks the German progress line that ShowTransferProgress writes into a ProgressBar, and the
 * minutes and seconds text it is built with, at normal, rounded and extreme times.
 */
#include "base/transfer_progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace kv {
namespace {

TEST(TransferProgress, CountsTimeGoneAndTimeToGo) {
  ProgressBar bar;
  ShowTransferProgress(bar, 0, 128, "Seiten", 0.4);
  EXPECT_EQ(bar.text, "0 von 128 Seiten, 0:00 vergangen");
  // The time to go assumes the same pace: 32 pages took 12 s, so the other 96 take 12 * 96 / 32 =
  // 36 s.
  ShowTransferProgress(bar, 32, 128, "Seiten", 12.0);
  EXPECT_EQ(bar.value, 32);
  EXPECT_EQ(bar.maximum, 128);
  EXPECT_EQ(bar.text, "32 von 128 Seiten, 0:12 vergangen, noch etwa 0:36");
  ShowTransferProgress(bar, 64, 64, "Blöcke", 75.0);
  EXPECT_EQ(bar.text, "64 von 64 Blöcke, 1:15 vergangen");
  EXPECT_EQ(MinutesSeconds(3599.6), "60:00");
  // An ended transfer, whole or not, has no time to go.
  ShowTransferProgress(bar, 11, 64, "Blöcke", 4.2, false);
  EXPECT_EQ(bar.text, "11 von 64 Blöcke, 0:04 vergangen");
}

// Every double has a text, those no clock gives included.
TEST(TransferProgress, MinutesSecondsForEveryValue) {
  // Seconds round to the nearest whole one. The top is held at 1,000,000,000 s, which is 16666666
  // min 40 s.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0:00"},
      {-5.0, "0:00"},
      {std::numeric_limits<double>::quiet_NaN(), "0:00"},
      {-std::numeric_limits<double>::infinity(), "0:00"},
      {std::numeric_limits<double>::infinity(), "16666666:40"},
      {std::numeric_limits<double>::max(), "16666666:40"},
      {59.4, "0:59"},
      {59.5, "1:00"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(MinutesSeconds(seconds), text) << seconds;
  }
}

}  // namespace
}  // namespace kv
