/*
 * Checks how program files become images in memory, for both models. The fixtures write the files
 * with their own code, so an error in the loader cannot hide behind the same error in the test. A
 * file is a row of 258-byte records: lead byte, 256-byte page and a byte that brings the record's
 * sum to 0 modulo 256. LoadProgramImage reads the file by path and ProgramImageFromBytes takes the
 * bytes directly; both report a failure and its message in a ProgramLoad.
 */
#include "update/program_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"
#include "update/program_fixtures.h"

namespace kv {
namespace {

using test::WriteProgramFile;

std::vector<Bytes> Pages(std::size_t count, unsigned fill) {
  return test::PatternPages(count, fill);
}

TEST(ProgramFile, AKv2FileLoadsWithItsChecksumWrittenIn) {
  test::TempDir dir;
  std::vector<Bytes> pages = Pages(128, 3);
  dir.Write("kv2.pro", WriteProgramFile(pages));
  const ProgramLoad load = LoadProgramImage(dir.File("kv2.pro"), ProgramKind::kKv2);
  ASSERT_EQ(load.failure, ProgramLoadFailure::kNone) << load.message;
  // 128 records of 258 bytes.
  ASSERT_EQ(load.image.size(), 33024u);
  // The KV2 checksum starts at 1, unlike the KV3 one, which starts at 2.
  unsigned sum = 1;
  for (std::size_t p = 0; p < 128; ++p) {
    // The pages come back plain, the last two bytes replaced by the checksum.
    const std::size_t compared = p == 127 ? 254 : 256;
    EXPECT_EQ(PageOf(load.image, p).substr(0, compared),
              std::string_view(pages[p]).substr(0, compared))
        << p;
    for (std::size_t i = 0; i < compared; ++i) {
      sum += Byte(pages[p][i]);
    }
  }
  // Record 127 starts at 127 * 258 = 32766; past its lead byte, page byte 254 is at 32766 + 1 +
  // 254 = 33021. The low byte comes first.
  EXPECT_EQ(Byte(load.image[33021]), sum % 65536 % 256);
  EXPECT_EQ(Byte(load.image[33022]), sum % 65536 / 256);
  // Loading again gives the same image.
  EXPECT_EQ(LoadProgramImage(dir.File("kv2.pro"), ProgramKind::kKv2).image, load.image);
}

TEST(ProgramFile, AnAllZeroProgramGetsChecksumOne) {
  test::TempDir dir;
  dir.Write("zero.pro", WriteProgramFile(std::vector<Bytes>(128, Bytes(256, '\0'))));
  const ProgramLoad load = LoadProgramImage(dir.File("zero.pro"), ProgramKind::kKv2);
  ASSERT_EQ(load.failure, ProgramLoadFailure::kNone);
  // With nothing but zeros to add, the sum stays at its start value 1: low byte 1, high byte 0.
  // The index turns a program address into an image position: page number times 258, plus the lead
  // byte, plus the offset in the page.
  EXPECT_EQ(Byte(load.image[0x7FFE / 256 * 258 + 1 + 254]), 0x01u);
  EXPECT_EQ(Byte(load.image[0x7FFF / 256 * 258 + 1 + 255]), 0x00u);
}

TEST(ProgramFile, AKv3FileIsCarriedAsItIs) {
  test::TempDir dir;
  const std::vector<Bytes> pages = Pages(256, 11);
  // These pages carry no valid program checksum, yet the file must load and keep its last two
  // bytes. For this kind the loader neither writes the checksum nor insists on it.
  dir.Write("kv3.pr3", WriteProgramFile(pages));
  const ProgramLoad load = LoadProgramImage(dir.File("kv3.pr3"), ProgramKind::kKv3);
  ASSERT_EQ(load.failure, ProgramLoadFailure::kNone) << load.message;
  ASSERT_EQ(load.image.size(), 66048u);
  for (std::size_t p = 0; p < 256; ++p) {
    EXPECT_EQ(PageOf(load.image, p), pages[p]) << p;
  }
}

TEST(ProgramFile, ALongerFileLoadsFromItsFirstBytes) {
  test::TempDir dir;
  // Bytes after the 256th record are not read as part of the program and cause no failure.
  dir.Write("long.pr3", WriteProgramFile(Pages(256, 5)) + "trailing junk");
  const ProgramLoad load = LoadProgramImage(dir.File("long.pr3"), ProgramKind::kKv3);
  EXPECT_EQ(load.failure, ProgramLoadFailure::kNone) << load.message;
  EXPECT_EQ(load.image.size(), 66048u);
}

TEST(ProgramFile, FaultyFilesGiveTheirMessages) {
  test::TempDir dir;
  const Bytes good = WriteProgramFile(Pages(128, 9));
  Bytes bad_record = good;
  // Record 5 is scrambled and record 0 is plain, so the two damaged copies cover both ways a
  // record is stored. A single changed bit is enough to spoil the record's sum.
  bad_record[5 * 258 + 17] = Char(Byte(bad_record[5 * 258 + 17]) ^ 0x01);
  Bytes bad_first = good;
  bad_first[3] = Char(Byte(bad_first[3]) + 1);
  const struct {
    const char* name;
    Bytes content;
    ProgramLoadFailure failure;
    const char* message;
  } cases[] = {
      {"short.pro", good.substr(0, 33023), ProgramLoadFailure::kRead,
       "Fehler beim Lesen der Datei PATH!"},
      {"empty.pro", "", ProgramLoadFailure::kRead, "Fehler beim Lesen der Datei PATH!"},
      {"record5.pro", bad_record, ProgramLoadFailure::kChecksum,
       "Checksummenfehler in Datei PATH!"},
      {"record0.pro", bad_first, ProgramLoadFailure::kChecksum, "Checksummenfehler in Datei PATH!"},
  };
  for (const auto& c : cases) {
    dir.Write(c.name, c.content);
    const std::string path = dir.File(c.name);
    const ProgramLoad load = LoadProgramImage(path, ProgramKind::kKv2);
    EXPECT_EQ(load.failure, c.failure) << c.name;
    std::string expected = c.message;
    // PATH stands for the full path, which depends on the temporary folder and is known only here.
    expected.replace(expected.find("PATH"), 4, path);
    EXPECT_EQ(load.message, expected) << c.name;
    EXPECT_TRUE(load.image.empty()) << c.name;
  }
  const ProgramLoad missing = LoadProgramImage(dir.File("missing.pro"), ProgramKind::kKv2);
  EXPECT_EQ(missing.message, "Fehler beim Lesen der Datei " + dir.File("missing.pro") + "!");
  // The size check stands behind the read: bytes of another length are a faulty file.
  EXPECT_EQ(ProgramImageFromBytes(good + "x", "x.pro", ProgramKind::kKv2).message,
            "Datei x.pro fehlerhaft!");
  // A file made for the other model is too short for a KV III.
  dir.Write("kv2.pr3", good);
  // The file has 33024 bytes where 66048 are needed, so it fails as a short read before any
  // checksum is looked at.
  EXPECT_EQ(LoadProgramImage(dir.File("kv2.pr3"), ProgramKind::kKv3).failure,
            ProgramLoadFailure::kRead);
}

}  // namespace
}  // namespace kv
