/*
 * Pins down the text of a status line and how the log file behind it behaves. The formatting tests
 * pass a fixed status and time straight to PowerLogLine and RightAligned. The file tests drive a
 * PowerLog through BeginRun, WriteStatusLine and Close in a temporary directory, with a fake clock
 * supplying the time stamp, and compare the file byte for byte.
 */
#include "power/power_log.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::FakeClock;
using test::TempDir;

PowerStatus ExampleStatus() {
  PowerStatus s;
  s.BatteryCapacity = "97.5%";
  s.BatteryCheckCapacity = "80.0%";
  s.OperationVoltage = "12.000V";
  s.BatteryVoltage = "7.000V";
  s.Temperature = " 25°C";
  s.ChargeControllerState = "Schnellladung";
  s.StateCode = 5;
  return s;
}

// std::tm counts years from 1900 and months from 0, so 2004 and 6 are stored as 104 and 5.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value leaves it to mktime to determine whether daylight saving time applies.
  t.tm_isdst = -1;
  return t;
}

const Bytes kHeader = "\r\n\r\n" + Bytes(140, '-') + "\r\n";

TEST(PowerLogLine, IsTheExampleLineInCodePage1252) {
  // The status texts are UTF-8, but the line holds one byte per character, so "°" becomes \xB0.
  // The literal is split after it because a hex escape would also swallow the following "C" as a
  // digit.
  EXPECT_EQ(PowerLogLine(ExampleStatus(), At(2004, 6, 14, 14, 3, 27)),
            "06-14-2004 14:03:27  Akkuldg:  97.5%  Akkuspg: 7.000V  Netzteilspg: 12.000V  "
            "Kapazit\xE4t:  80.0%  Temp.: 25\xB0"
            "C  Ladebetrieb: Schnellladung\r\n");
}

TEST(PowerLogLine, AlignsEachPieceInItsWidthAndCutsLongerTexts) {
  PowerStatus s = ExampleStatus();
  s.BatteryCapacity = "100.0%";
  s.BatteryCheckCapacity = "0.5%";
  s.Temperature = "-100°C";
  s.BatteryVoltage = "32.768V";
  s.OperationVoltage = "0.005V";
  s.ChargeControllerState = "Warten auf Temperatur";
  EXPECT_EQ(PowerLogLine(s, At(2026, 1, 2, 3, 4, 5)),
            "01-02-2026 03:04:05  Akkuldg: 100.0%  Akkuspg:32.768V  Netzteilspg:  0.005V  "
            "Kapazit\xE4t:   0.5%  Temp.:100\xB0"
            "C  Ladebetrieb: Warten auf Temperatur\r\n");
  // Seven characters meet a width of six, so the last six, "276.8%", remain.
  s.BatteryCapacity = "3276.8%";
  s.ChargeControllerState = "Überladung";
  const Bytes line = PowerLogLine(s, At(2026, 12, 31, 23, 59, 59));
  EXPECT_NE(line.find("Akkuldg: 276.8%  "), Bytes::npos) << line;
  EXPECT_NE(line.find("Ladebetrieb: \xDC"
                      "berladung\r\n"),
            Bytes::npos)
      << line;
  // The stamp takes 19 characters: ten for the date, a space and eight for the time.
  EXPECT_EQ(line.substr(0, 19), "12-31-2026 23:59:59");
}

TEST(RightAligned, PadsOrKeepsTheLastCharacters) {
  EXPECT_EQ(RightAligned("0.5%", 6), "  0.5%");
  EXPECT_EQ(RightAligned("100.0%", 6), "100.0%");
  EXPECT_EQ(RightAligned("abcdefg", 3), "efg");
  EXPECT_EQ(RightAligned("", 2), "  ");
}

TEST(PowerLog, AppendsRunsToTheFileAndWritesEachLineAtOnce) {
  TempDir dir;
  FakeClock clock;
  clock.SetLocalStart(At(2004, 6, 14, 14, 3, 27));
  dir.Write("PowerManagementLog.txt", "old\r\n");
  PowerLog log(clock, dir.File("PowerManagementLog.txt"));
  log.BeginRun();
  EXPECT_TRUE(log.IsOpen());
  EXPECT_EQ(dir.Read("PowerManagementLog.txt"), "old\r\n" + kHeader);
  log.WriteStatusLine(ExampleStatus());
  // Still open, and the line is already in the file.
  const Bytes example = PowerLogLine(ExampleStatus(), At(2004, 6, 14, 14, 3, 27));
  EXPECT_EQ(dir.Read("PowerManagementLog.txt"), "old\r\n" + kHeader + example);
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  // The same object can begin another run after Close; it appends a second header and keeps the
  // earlier text.
  log.BeginRun();
  log.Close();
  EXPECT_EQ(dir.Read("PowerManagementLog.txt"), "old\r\n" + kHeader + example + kHeader);
}

TEST(PowerLog, ReportsFilesThatCannotBeOpenedOrWritten) {
  TempDir dir;
  FakeClock clock;
  PowerLog missing_folder(clock, dir.File("missing/PowerManagementLog.txt"));
  EXPECT_THROW(missing_folder.BeginRun(), FileError);
  EXPECT_FALSE(missing_folder.IsOpen());
  // After the failed BeginRun no file is open, and writing a line then throws as well.
  EXPECT_THROW(missing_folder.WriteStatusLine(ExampleStatus()), FileError);
#if defined(__linux__)
  // A device that takes no data: the header cannot be written.
  PowerLog full(clock, "/dev/full");
  EXPECT_THROW(full.BeginRun(), FileError);
#endif
}

}  // namespace
}  // namespace kv
