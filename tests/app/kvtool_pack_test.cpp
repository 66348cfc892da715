// kvtool pack and kvtool program: the packer and the program loaders from the command line.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include "support/in_process_kvtool.h"
#include "update/program_file.h"

namespace kv {
namespace {

// Packs a small source with kvtool pack, loads the result with kvtool program and looks for the
// source's bytes in the loaded image; further tests cover failures, wrong use and a FIFO as
// source. The sample is in Intel HEX: four bytes at address 0000, two at 1000 and the end record.
// The last byte of a record brings its sum to zero modulo 256: 04 + 01 + 02 + 03 + 04 is 0E, and
// 0E + F2 is 100.
const std::string kFirmware =
    ":0400000001020304F2\r\n"
    ":02100000ABCD76\r\n"
    ":00000001FF\r\n";

TEST(KvtoolPack, PacksWhatProgramLoads) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("fw.LDR", kFirmware);
  // The paths may carry their extensions; they are the window's fields without them.
  const test::KvtoolResult pack =
      kvtool.Run({"pack", kvtool.dir.File("fw.LDR"), kvtool.dir.File("fw.pr3"), "--seed", "1234"});
  EXPECT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(pack.err, "Vorgang erfolgeich beendet !\n\n");
  const Bytes first = kvtool.dir.Read("fw.pr3");
  ASSERT_EQ(first.size(), 66048u);
  // The same seed gives the same file.
  ASSERT_EQ(
      kvtool.Run({"pack", kvtool.dir.File("fw"), kvtool.dir.File("again"), "--seed=1234"}).status,
      0);
  // The second run named both files without extension, so this also shows that .LDR is found and
  // .pr3 is added.
  EXPECT_EQ(kvtool.dir.Read("again.pr3"), first);

  const test::KvtoolResult load =
      kvtool.Run({"program", kvtool.dir.File("fw.pr3"), "--out", kvtool.dir.File("fw.img")});
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.out, "Programmdatei wird geladen ... O.K.!\n");
  const Bytes image = kvtool.dir.Read("fw.img");
  // ASSERT, so that pages are cut only from an image of full size.
  ASSERT_EQ(image.size(), 66048u);
  EXPECT_EQ(PageOf(image, 0).substr(0, 4), "\x01\x02\x03\x04");
  // The second record's address 1000 is page 10 at 256 bytes a page, offset 0.
  EXPECT_EQ(PageOf(image, 0x10).substr(0, 2), "\xAB\xCD");
}

TEST(KvtoolPack, FailuresAndWrongUse) {
  test::InProcessKvtool kvtool;
  // The first record's checksum is one too high, F3 instead of F2, which must surface as a read
  // error.
  kvtool.dir.Write("bad.LDR", ":0400000001020304F3\r\n:00000001FF\r\n");
  kvtool.dir.Write("short.pro", std::string(100, 'x'));
  const std::string missing = kvtool.dir.File("missing");
  // Every row needs at least two arguments, because the failure messages below print args[0] and
  // args[1].
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"pack", missing, kvtool.dir.File("out")},
       1,
       "Fehler beim Öffnen von " + missing + " !\n\n"},
      {{"pack", kvtool.dir.File("bad"), kvtool.dir.File("out")},
       1,
       "Fehler beim Lesen der Datei " + kvtool.dir.File("bad") + ".LDR !\n\n"},
      {{"program", kvtool.dir.File("short.pro")},
       1,
       "Fehler beim Lesen der Datei " + kvtool.dir.File("short.pro") + "!\n\n"},
      {{"pack", "a"}, 2, "Aufruf: kvtool pack QUELLE ZIEL [--seed N]\n"},
      {{"pack", "a", "b", "--seed", "x1"},
       2,
       "kvtool pack: --seed braucht eine Zahl von 0 bis 4294967295\n"},
      {{"program", kvtool.dir.File("fw.bin")},
       2,
       "kvtool program: die Datei muss auf .pro (KV II) oder .pr3 (KV III) enden\n"},
  };
  for (const auto& c : cases) {
    const test::KvtoolResult r = kvtool.Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
  }
  // Both failing pack rows name this target, and neither may leave a file there.
  EXPECT_FALSE(kvtool.dir.Exists("out.pr3"));
}

#if defined(__linux__)
// A FIFO as the source reads as a file without its end record, at once, whether or not anything
// writes to it.
TEST(KvtoolPack, AFifoAsSourceGivesTheReadMessageAtOnce) {
  test::InProcessKvtool kvtool;
  // Nothing opens the FIFO for writing. A plain blocking open would wait for a writer, so a loss
  // of this behaviour shows as a test that hangs.
  ASSERT_EQ(::mkfifo(kvtool.dir.File("fw.LDR").c_str(), 0600), 0);
  const test::KvtoolResult r =
      kvtool.Run({"pack", kvtool.dir.File("fw"), kvtool.dir.File("out"), "--seed", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Fehler beim Lesen der Datei " + kvtool.dir.File("fw") + ".LDR !\n\n");
  EXPECT_FALSE(kvtool.dir.Exists("out.pr3"));
}
#endif

}  // namespace
}  // namespace kv
