// kvtool upload-tables: the table update window's upload from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// The slash at the end lets a bare file name be appended.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";

// The device string goes in as the value of --port, so one argument list serves each simulated
// model and each fault the string asks for.
std::vector<std::string> Upload(const std::string& device) {
  return {"upload-tables",    kData + "good.mes", kData + "good.par",
          kData + "good.zuo", "--port",           device};
}

// The image kvtool writes for a layout, as a second opinion on what the device received.
Bytes ImageOf(test::InProcessKvtool& kvtool, const std::string& layout) {
  // Runs on the caller's fixture, so the image lands in that fixture's folder, named after the
  // layout: kv3 gives kv3.img.
  const test::KvtoolResult r =
      kvtool.Run({"image", kData + "good.mes", kData + "good.par", kData + "good.zuo", "--layout",
                  layout, "--out", kvtool.dir.File(layout + ".img")});
  EXPECT_EQ(r.status, 0) << r.err;
  return kvtool.dir.Read(layout + ".img");
}

TEST(KvtoolUploadTables, EachModelHoldsTheImageOfItsLayout) {
  const struct {
    const char* device;
    const char* layout;
  } cases[] = {
      {"sim:KV3?line=4800O", "kv3"},
      {"sim:KV2", "text"},
      {"sim:KV1?mode=update", "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // A new fixture per case, so the folder and the devices of the case before play no part.
    test::InProcessKvtool kvtool;
    const test::KvtoolResult r = kvtool.Run(Upload(c.device));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Tabellenupdate erfolgreich abgeschlossen!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Zuordnungstabelle wird geladen ... O.K.!"), std::string::npos);
    // The search also matches the end of a longer run of marks, so it asks for at least 34 of them
    // directly before two blanks.
    EXPECT_NE(r.err.find(std::string(34, '>') + "  "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("64 von 64 Blöcken"), std::string::npos);
    // Taken before ImageOf runs kvtool again on the same fixture, so the comparison is with what
    // the upload left.
    const Bytes memory = kvtool.devices.DeviceFor(c.device).table_memory();
    EXPECT_EQ(memory, ImageOf(kvtool, c.layout));
  }
}

TEST(KvtoolUploadTables, KeepsTheLineTheTestFound) {
  test::InProcessKvtool kvtool;
  // The saved line, 9600 with parity E, differs from the device's 2400 with parity O in both
  // values, so both entries must be rewritten for the test to pass.
  kvtool.dir.Write("KV.CFG", "\\C\\1\r\n\\B\\9600\r\n\\P\\E\r\n");
  ASSERT_EQ(kvtool.Run(Upload("sim:KV3?line=2400O")).status, 0);
  const std::string config = kvtool.dir.Read("KV.CFG");
  EXPECT_NE(config.find("\\B\\2400"), std::string::npos) << config;
  EXPECT_NE(config.find("\\P\\O"), std::string::npos) << config;
}

TEST(KvtoolUploadTables, AnythingButSuccessFails) {
  const struct {
    std::vector<std::string> args;
    // 2 is expected for a call with too few arguments, 1 for a complete call whose upload then
    // fails.
    int status;
    const char* needle;
  } cases[] = {
      {{"upload-tables", kData + "good.mes", kData + "good.par"},
       2,
       "Aufruf: kvtool upload-tables"},
      {{"upload-tables", kData + "good.mes", kData + "missing.par", kData + "good.zuo", "--port",
        "sim:KV3"},
       1,
       "Fehler beim Lesen der Datei: "},
      {{"upload-tables", kData + "good.mes", kData + "good.par",
        kData + "zuo_undefined_parameter.zuo", "--port", "sim:KV3"},
       1,
       "Abbruch: Die Parameternummer 0099"},
      {Upload("sim:KV3?silent=*"), 1, "Verbindung mit Kelvane konnte nicht hergestellt werden."},
      {Upload("sim:KV3?openfail=1"), 1, "Abbruch: Fehler bei der Übertragung der Tabellen!"},
      // Probe S K A N (1-4), the request (5, 6), "W" 7/8, "a" "b" "c" 9-14, "2" 15/16, the first
      // "P" 17/18.
      {Upload("sim:KV3?corrupt=18"), 1, "Abbruch der Programmierung(5): Checksummenfehler!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    test::InProcessKvtool kvtool;
    const test::KvtoolResult r = kvtool.Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.needle), std::string::npos) << r.err;
    // A run that reports its failure and still prints the success line would pass the two checks
    // above.
    EXPECT_EQ(r.err.find("erfolgreich"), std::string::npos);
  }
}

}  // namespace
}  // namespace kv
