// kvtool power: the power-supply monitor from the command line, in virtual time.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include <sstream>
#include <string>
#include <vector>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// Runs the power command in process against a simulated device and checks what comes out of it:
// exit status, printed status lines, the log file and the requests the device received. Run
// returns the first two, the log is read back from the tool's own folder, and the device is looked
// up by the name that was passed to --port. The log tests step over kHeader first and then count
// lines with Split. Since time is virtual, a run of 62 ticks need not take a minute.
const char* const kDevice = "sim:KV3?line=9600O";
// Two line ends, 140 dashes and one more line end, 146 bytes in all. The tests use its size as the
// offset of the first status line, so it has to match the log byte for byte.
const std::string kHeader = "\r\n\r\n" + std::string(140, '-') + "\r\n";

// A separator at the very end adds no empty part: "a\nb\n" gives two parts and "" gives none. The
// size of the result is therefore the number of lines, whether or not the last one is terminated.
// With '\n' as separator, the '\r' of a log line stays at its end.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) {
    parts.push_back(part);
  }
  return parts;
}

std::vector<std::string> PowerRequests(const SimDevice& device) {
  std::vector<std::string> out;
  for (const Bytes& unit : device.units()) {
    // Other units, such as those of the handshake, are left out, so the comparisons below see the
    // power requests alone. The empty check has to come before unit[0].
    if (!unit.empty() && unit[0] == '>') {
      out.push_back(unit);
    }
  }
  return out;
}

TEST(KvtoolPower, PrintsEachStatusAndWritesTheLog) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--port", kDevice, "power", "--count", "3", "--preset", "12.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Split(r.out, '\n');
  ASSERT_EQ(lines.size(), 3U) << r.out;
  for (const std::string& line : lines) {
    const std::vector<std::string> texts = Split(line, '\t');
    ASSERT_EQ(texts.size(), 6U) << line;
    EXPECT_EQ(texts[0].back(), '%');
    EXPECT_EQ(texts[1].back(), 'V');
    EXPECT_EQ(texts[2].back(), 'V');
    EXPECT_EQ(texts[3].back(), '%');
    // The degree sign takes two bytes in UTF-8, so the whole text is searched for instead of
    // comparing one last character.
    EXPECT_NE(texts[4].find("°C"), std::string::npos);
    EXPECT_FALSE(texts[5].empty());
  }
  // 12.5 is taken as 12, halves to even, and sent once.
  EXPECT_EQ(Split(lines[0], '\t')[0], "12.0%");
  const SimDevice& device = kvtool.devices.DeviceFor(kDevice);
  // The preset goes out as the byte 0x0C, which is 12, in the first request only. The two later
  // ticks send 0xFF, the same byte as a run without an accepted preset.
  EXPECT_EQ(PowerRequests(device), (std::vector<std::string>{">\x0C\r", ">\xFF\r", ">\xFF\r"}));
  // One tick a second.
  EXPECT_GE(r.seconds, 3.0);
  // Three ticks make 3 s, and the remaining half second is room for the exchanges themselves.
  EXPECT_LT(r.seconds, 3.5);
  const std::string log = kvtool.dir.Read("PowerManagementLog.txt");
  // Must stop the test on failure: with a log shorter than the header, the substr below would
  // throw.
  ASSERT_EQ(log.substr(0, kHeader.size()), kHeader);
  const std::vector<std::string> log_lines = Split(log.substr(kHeader.size()), '\n');
  ASSERT_GE(log_lines.size(), 1U);
  EXPECT_NE(log_lines[0].find("  Akkuldg:  12.0%  Akkuspg:"), std::string::npos) << log_lines[0];
}

TEST(KvtoolPower, LogsAnUnchangedStateOncePerMinute) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("PowerManagementLog.txt", "before\r\n");
  // With one status a second, the 61st comes 60 s after the first and is logged again. The 62nd
  // shows that the line after it is held back once more.
  const auto r = kvtool.Run({"--port", kDevice, "power", "--count", "62"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Split(r.out, '\n').size(), 62U);
  const std::string log = kvtool.dir.Read("PowerManagementLog.txt");
  // 8 is the length of "before\r\n". The old content is still in front, so the log is appended to
  // and not replaced.
  ASSERT_EQ(log.substr(0, 8 + kHeader.size()), "before\r\n" + kHeader);
  // The simulated battery charges fast for the whole minute: the first status and the one a
  // minute later.
  const std::vector<std::string> lines = Split(log.substr(8 + kHeader.size()), '\n');
  ASSERT_EQ(lines.size(), 2U) << log;
  const auto seconds_of_day = [](const std::string& line) {
    // Hours, minutes and seconds are two digits each at columns 11, 14 and 17 of a log line.
    return std::stoi(line.substr(11, 2)) * 3600 + std::stoi(line.substr(14, 2)) * 60 +
           std::stoi(line.substr(17, 2));
  };
  EXPECT_EQ(seconds_of_day(lines[1]) - seconds_of_day(lines[0]), 60);
  // The '\r' in the searched text pins it to the end of the line.
  EXPECT_NE(lines[1].find("Ladebetrieb: Schnellladung\r"), std::string::npos);
}

TEST(KvtoolPower, AFailedExchangeEndsTheRunWithItsMessage) {
  test::InProcessKvtool kvtool;
  // The second tick's three calls go unanswered.
  const auto r = kvtool.Run({"--port", "sim:KV3?line=9600O&silent=4,5,6", "power"});
  EXPECT_EQ(r.status, 1);
  // The first tick was complete, so its status is printed and logged although the run fails on the
  // next.
  EXPECT_EQ(Split(r.out, '\n').size(), 1U) << r.out;
  EXPECT_EQ(r.err, "Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!\n\n");
  const std::string log = kvtool.dir.Read("PowerManagementLog.txt");
  EXPECT_EQ(Split(log.substr(kHeader.size()), '\n').size(), 1U);

  // A device without the power status ends it with "R" and no box.
  const auto kv2 = kvtool.Run({"--port", "sim:KV2?line=9600O", "power", "--count", "2"});
  EXPECT_EQ(kv2.status, 1);
  EXPECT_EQ(kv2.out, "");
  EXPECT_NE(kv2.err.find("\"R\""), std::string::npos) << kv2.err;
  // The second run shares the folder with the first: it adds its header when it starts and no
  // status line after it.
  EXPECT_EQ(kvtool.dir.Read("PowerManagementLog.txt"), log + kHeader);
}

TEST(KvtoolPower, APresetOutsideSixteenBitsIsRefusedAndNotSent) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--port", kDevice, "power", "--count", "1", "--preset", "40000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("außerhalb des Bereichs von -32768 bis 32767"), std::string::npos);
  // The refused preset does not end the run. The one request carries 0xFF, as if no preset had
  // been given.
  EXPECT_EQ(PowerRequests(kvtool.devices.DeviceFor(kDevice)), std::vector<std::string>{">\xFF\r"});
}

TEST(KvtoolPower, WrongUseAndAnUnwritableLog) {
  test::InProcessKvtool kvtool;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"power", "--count", "0"},
        std::vector<std::string>{"power", "--count", "2x"},
        std::vector<std::string>{"power", "--count"}, std::vector<std::string>{"power", "extra"},
        std::vector<std::string>{"power", "--level", "3"}}) {
    const auto r = kvtool.Run(args);
    // Every case has at least two arguments, so args[1] exists for the message.
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.err.find("Aufruf: kvtool power [--count N] [--preset L]"), std::string::npos);
  }
  // A folder where the log should be: monitoring does not start.
  std::filesystem::create_directory(kvtool.dir.path() / "PowerManagementLog.txt");
  const auto r = kvtool.Run({"--port", kDevice, "power", "--count", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("PowerManagementLog.txt lässt sich nicht öffnen"), std::string::npos);
  // The log is opened before the port, so a log that fails leaves the device untouched.
  EXPECT_TRUE(kvtool.opened.empty());
}

#if defined(__linux__)
// A FIFO where the log should be: kvtool says so at once instead of waiting for a reader.
TEST(KvtoolPower, AFifoWhereTheLogShouldBeEndsAtOnceWithTheLogsMessage) {
  test::InProcessKvtool kvtool;
  // Mode 0600 lets the owner read and write, so the refusal comes from the file being a FIFO and
  // not from its permissions.
  ASSERT_EQ(::mkfifo(kvtool.dir.File("PowerManagementLog.txt").c_str(), 0600), 0);
  const auto r = kvtool.Run({"--port", kDevice, "power", "--count", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("PowerManagementLog.txt lässt sich nicht öffnen"), std::string::npos)
      << r.err;
  EXPECT_TRUE(kvtool.opened.empty());
}
#endif

}  // namespace
}  // namespace kv
