/*
 * Follows firmware from Intel HEX text to a packed program file. BuildFirmwareImage turns the text
 * into a 65536-byte image, with seeded filler wherever no record puts data, or returns nothing if
 * a line is faulty. PackFirmware reads the .LDR source, writes the .pr3 target and shows one
 * message for each outcome. Packed output is read back through ProgramImageFromBytes, so the
 * packer and the loader are checked against each other. HexLine supplies the input records with
 * correct sums, which the fault cases then damage one at a time.
 */
#include "update/firmware_packer.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/number_text.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "update/program_file.h"

namespace kv {
namespace {

// One Intel HEX data line as a firmware tool writes it: count, address, type 00, data, sum.
std::string HexLine(unsigned address, const std::vector<unsigned>& data, unsigned type = 0) {
  // The address goes in high byte first. HexLine(0x0010, {0xAB}) collects 01 00 10 00 AB, which
  // adds up to 188, so the sum byte is 256 - 188 = 68 and the line reads :01001000AB44.
  std::vector<unsigned> record{static_cast<unsigned>(data.size()), address >> 8, address & 0xFF,
                               type};
  record.insert(record.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (const unsigned b : record) {
    sum += b;
  }
  // The outer remainder matters when the sum is a multiple of 256: 256 - 0 would give 256, which
  // does not fit a byte, and becomes 0.
  record.push_back((256 - sum % 256) % 256);
  std::string line = ":";
  // Two digits and the terminating null.
  char hex[3];
  for (const unsigned b : record) {
    std::snprintf(hex, sizeof hex, "%02X", b & 0xFF);
    line += hex;
  }
  return line;
}

// The record of type 01 that ends the data; 01 + FF is 256, so its sum is right too.
const std::string kEnd = ":00000001FF";

std::vector<unsigned> Counting(unsigned from, unsigned count) {
  std::vector<unsigned> out;
  for (unsigned i = 0; i < count; ++i) {
    // Wraps after 255, so that each value fits the two digits HexLine gives it.
    out.push_back((from + i) % 256);
  }
  return out;
}

TEST(HexDigitValue, UpperCaseDigitsOnly) {
  EXPECT_EQ(HexDigitValue('0', HexLetters::kUpperCase), 0);
  EXPECT_EQ(HexDigitValue('9', HexLetters::kUpperCase), 9);
  EXPECT_EQ(HexDigitValue('A', HexLetters::kUpperCase), 10);
  EXPECT_EQ(HexDigitValue('F', HexLetters::kUpperCase), 15);
  // The first four are the direct neighbours of the valid ranges: / before 0, : after 9, @ before
  // A and G after F. They catch a range check that is off by one.
  for (const char c : std::string("/:@Gaf \r")) {
    EXPECT_EQ(HexDigitValue(c, HexLetters::kUpperCase), -1) << c;
  }
}

TEST(FirmwareImage, OnlyTheEndRecordLeavesFillerBytes) {
  const auto image = BuildFirmwareImage(kEnd + "\r\n", 7);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), 65536u);
  unsigned highest = 0;
  for (const char b : *image) {
    highest = std::max(highest, Byte(b));
  }
  EXPECT_LE(highest, 250u);
  // Reproducible from its seed, different from another.
  EXPECT_EQ(*BuildFirmwareImage(kEnd, 7), *image);
  EXPECT_NE(*BuildFirmwareImage(kEnd, 8), *image);
}

TEST(FirmwareImage, DataLandWhereTheirAddressesSay) {
  // The start address decides whether a record counts. The one at 0x7FF8 is taken whole and fills
  // 0x7FF8 to 0x8007, although its second half lies above 0x7FFF; the one at 0x8000 is dropped.
  // Later records overwrite earlier ones.
  const std::string ldr = HexLine(0x0100, {1, 2, 3}) + "\r\n" +
                          HexLine(0x7FF8, Counting(0x40, 16)) + "\r\n" +  // runs on into page 128
                          HexLine(0x8000, {9, 9, 9}) + "\r\n" +           // ignored
                          HexLine(0x0101, {0xEE}) + "\r\n" +              // overwrites the 2
                          kEnd + "\r\n" + HexLine(0x0200, {5}) + "\r\n";  // after the end
  // Built from the same seed, so a byte equal in both images is one that no record touched.
  const auto filler = BuildFirmwareImage(kEnd, 3);
  const auto image = BuildFirmwareImage(ldr, 3);
  ASSERT_TRUE(image);
  EXPECT_EQ(Byte((*image)[0x0100]), 1u);
  EXPECT_EQ(Byte((*image)[0x0101]), 0xEEu);
  EXPECT_EQ(Byte((*image)[0x0102]), 3u);
  for (unsigned i = 0; i < 16; ++i) {
    EXPECT_EQ(Byte((*image)[0x7FF8 + i]), 0x40u + i) << i;
  }
  // The record at 0x8000 is ignored: the run from 0x7FF8 stays, and what follows is filler.
  EXPECT_EQ(Byte((*image)[0x8000]), 0x48u);
  EXPECT_EQ((*image)[0x8008], (*filler)[0x8008]);
  EXPECT_EQ((*image)[0x0200], (*filler)[0x0200]);
  EXPECT_EQ((*image)[0x0103], (*filler)[0x0103]);
}

TEST(FirmwareImage, LinesEndAtCrCrLfOrLf) {
  const std::string body = HexLine(0x0010, {0xAB, 0xCD});
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    const auto image = BuildFirmwareImage(body + eol + kEnd + eol, 1);
    ASSERT_TRUE(image) << eol.size();
    EXPECT_EQ(Byte((*image)[0x0011]), 0xCDu);
  }
}

TEST(FirmwareImage, FaultyLinesSpoilTheWholeRun) {
  std::string lower = HexLine(0x0010, {0xAB});
  // The third character from the end is the last data digit, here the B of AB. The value and the
  // sum stay right, so the letter case alone makes the line faulty.
  lower[lower.size() - 3] = static_cast<char>(std::tolower(lower[lower.size() - 3]));
  std::string bad_sum = HexLine(0x0010, {0x01});
  // Changes the last digit of the sum, whatever it was, and leaves the data intact.
  bad_sum.back() = bad_sum.back() == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string ldr;
  } cases[] = {
      {"lower-case digit", HexLine(0, {0xAB}) + "\r\n" + lower + "\r\n" + kEnd},
      {"no colon", HexLine(0, {1}).substr(1) + "\r\n" + kEnd},
      {"empty line", "\r\n" + kEnd},
      {"odd digit", HexLine(0, {1}) + "0\r\n" + kEnd},
      {"record sum", bad_sum + "\r\n" + kEnd},
      {"no end record", HexLine(0, {1}) + "\r\n"},
      {"empty file", ""},
      {"only a colon", ":\r\n" + kEnd},
      {"no load address", ":00\r\n" + kEnd},
      {"past 0xFFFF", ":" +
                          [] {
                            // A record of 40000 data bytes from 0x7FFF on, its sum made right.
                            std::string digits = "FF7FFF00";
                            // Count FF, address bytes 7F and FF, type 00. The last data byte would
                            // land at 32767 + 39999 = 72766, beyond the 65535 that ends the image.
                            unsigned sum = 0xFF + 0x7F + 0xFF;
                            for (int i = 0; i < 40000; ++i) {
                              digits += "01";
                              sum += 1;
                            }
                            char hex[3];
                            std::snprintf(hex, sizeof hex, "%02X", (256 - sum % 256) % 256);
                            return digits + hex;
                          }() +
                          "\r\n" + kEnd},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(BuildFirmwareImage(c.ldr, 1)) << c.name;
  }
  // The end record itself is sound.
  EXPECT_TRUE(BuildFirmwareImage(":000000", 1));
}

TEST(FirmwarePacker, PackedFilesLoadAsKv3Programs) {
  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  // The second record starts page 64, since 0x4000 / 256 = 64; the checks on the loaded image
  // below rely on that.
  dir.Write("fw.LDR", HexLine(0, Counting(0, 32)) + "\r\n" + HexLine(0x4000, Counting(7, 16)) +
                          "\r\n" + kEnd + "\r\n");
  // Both paths are given without extension; .LDR and .pr3 are added by the packer.
  ASSERT_EQ(PackFirmware(dir.File("fw"), dir.File("out"), ui, 42), PackOutcome::kPacked);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Vorgang erfolgeich beendet !"});
  const Bytes packed = dir.Read("out.pr3");
  ASSERT_EQ(packed.size(), 66048u);
  const ProgramLoad load = ProgramImageFromBytes(packed, "out.pr3", ProgramKind::kKv3);
  ASSERT_EQ(load.failure, ProgramLoadFailure::kNone) << load.message;
  // Record 0 plain, led by its number; page data as laid; checksum with start value 2.
  EXPECT_EQ(Byte(packed[0]), 0u);
  // Index 0 is the record's lead byte, so data byte n of page 0 stands at 1 + n.
  EXPECT_EQ(Byte(packed[1 + 31]), 31u);
  // Records are 258 bytes apart, so this is the lead byte of record 64, which holds the record's
  // number.
  EXPECT_EQ(Byte(load.image[64 * 258]), 64u);
  EXPECT_EQ(Byte(PageOf(load.image, 64)[0]), 7u);
  // The page's last two bytes hold the program checksum, low byte first.
  EXPECT_EQ(ProgramChecksum(load.image, 256, 2),
            Byte(PageOf(load.image, 255)[254]) + 256 * Byte(PageOf(load.image, 255)[255]));
  // Any single changed byte fails the record check.
  for (const std::size_t at : {std::size_t{0}, std::size_t{300}, std::size_t{66047}}) {
    // The places are the first byte of record 0, a byte inside record 1 (258 to 515) and the last
    // byte of the file. Flipping one bit moves the record's sum by 16, so it no longer comes to 0.
    Bytes changed = packed;
    changed[at] = Char(Byte(changed[at]) ^ 0x10);
    EXPECT_EQ(ProgramImageFromBytes(changed, "x", ProgramKind::kKv3).failure,
              ProgramLoadFailure::kChecksum)
        << at;
  }
}

TEST(FirmwarePacker, EveryFailureHasItsOneMessageAndWritesNothing) {
  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  const std::string source = dir.File("fw");
  const std::string target = dir.File("out");

  EXPECT_EQ(PackFirmware(source, target, ui, 1), PackOutcome::kOpenFailed);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Fehler beim Öffnen von " + source + " !"});

  ui.messages.clear();
  // Three faulty lines before a sound end record.
  dir.Write("fw.LDR", "junk\r\nmore junk\r\n:zz\r\n" + kEnd + "\r\n");
  EXPECT_EQ(PackFirmware(source, target, ui, 1), PackOutcome::kSourceFaulty);
  // One message after all lines, however many are faulty.
  EXPECT_EQ(ui.messages,
            std::vector<std::string>{"Fehler beim Lesen der Datei " + source + ".LDR !"});
  EXPECT_FALSE(dir.Exists("out.pr3"));

  ui.messages.clear();
  // An end record alone is a valid source, so the run gets as far as writing and fails there.
  dir.Write("fw.LDR", kEnd + "\r\n");
  // Created and removed again, so the target's parent folder is certain not to exist.
  std::filesystem::create_directory(dir.path() / "nodir");
  std::filesystem::remove(dir.path() / "nodir");
  EXPECT_EQ(PackFirmware(source, dir.File("nodir/out"), ui, 1), PackOutcome::kWriteFailed);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Fehler beim Schreiben der Datei " +
                                                  dir.File("nodir/out") + ".pr3 !"});
}

// What stands where the source should be and is no file gives a message at once: a folder cannot
// be opened as the source; a FIFO reads as a source without its end record.
TEST(FirmwarePacker, NoFileWhereTheSourceShouldBeGivesItsMessageAtOnce) {
  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  const std::string source = dir.File("fw");
  std::filesystem::create_directory(dir.path() / "fw.LDR");
  EXPECT_EQ(PackFirmware(source, dir.File("out"), ui, 1), PackOutcome::kOpenFailed);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Fehler beim Öffnen von " + source + " !"});
#if defined(__linux__)
  ui.messages.clear();
  std::filesystem::remove(dir.path() / "fw.LDR");
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever; the test
  // ends only if the packer does not wait.
  ASSERT_EQ(::mkfifo(dir.File("fw.LDR").c_str(), 0600), 0);
  EXPECT_EQ(PackFirmware(source, dir.File("out"), ui, 1), PackOutcome::kSourceFaulty);
  EXPECT_EQ(ui.messages,
            std::vector<std::string>{"Fehler beim Lesen der Datei " + source + ".LDR !"});
#endif
  EXPECT_FALSE(dir.Exists("out.pr3"));
}

}  // namespace
}  // namespace kv
