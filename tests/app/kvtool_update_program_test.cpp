// kvtool update-program: the main window's program update from the command line.
#include <gtest/gtest.h>

#include "support/in_process_kvtool.h"
#include "update/program_fixtures.h"

namespace kv {
namespace {

TEST(KvtoolUpdateProgram, FlashesTheModelItFinds) {
  const struct {
    const char* device;
    const char* file;
    Bytes content;
    std::size_t pages;
  } cases[] = {
      {"sim:KV3", "fw.pr3",
       test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 7))), 256},
      {"sim:KV2?line=4800O", "fw.pro", test::WriteProgramFile(test::PatternPages(128, 9)), 128},
  };
  for (const auto& c : cases) {
    test::InProcessKvtool kvtool;
    kvtool.dir.Write(c.file, c.content);
    const test::KvtoolResult r =
        kvtool.Run({"update-program", kvtool.dir.File(c.file), "--yes", "--port", c.device});
    EXPECT_EQ(r.status, 0) << c.device << "\n" << r.err;
    EXPECT_NE(r.err.find("Programmupdate erfolgreich abgeschlossen!"), std::string::npos)
        << c.device;
    // The progress went to the error stream, the marks growing.
    EXPECT_NE(r.err.find(">>>>>>>>"), std::string::npos) << c.device;
    const SimDevice& device = kvtool.devices.DeviceFor(c.device);
    EXPECT_EQ(device.program_memory().size(), c.pages * 256) << c.device;
    EXPECT_EQ(device.program_memory().substr(256, 256),
              test::PatternPages(c.pages, c.pages == 256 ? 7 : 9)[1])
        << c.device;
  }
}

TEST(KvtoolUpdateProgram, EndsWithoutSuccess) {
  const Bytes kv3 = test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 7)));
  const struct {
    std::vector<std::string> extra;
    const char* device;
    const char* file;
    const char* needle;
  } cases[] = {
      // No --yes and no terminal: the warning is cancelled, nothing is tested.
      {{}, "sim:KV3", "fw.pr3", "[Abbrechen]"},
      {{"--yes"}, "sim:KV3?silent=*", "fw.pr3", "Verbindung mit Kelvane konnte nicht"},
      // The KV III window loads by the device, whatever the extension says.
      {{"--yes"}, "sim:KV3", "fw.pro", "Fehler beim Lesen der Datei"},
      // The command's test (steps 1-4), the window's own (5-8), the request (9, 10), "c" 11/12.
      {{"--yes"}, "sim:KV3?refuse=12", "fw.pr3", "Abbruch der Programmierung(91)"},
  };
  for (const auto& c : cases) {
    test::InProcessKvtool kvtool;
    kvtool.dir.Write("fw.pr3", kv3);
    kvtool.dir.Write("fw.pro", test::WriteProgramFile(test::PatternPages(128, 1)));
    std::vector<std::string> args{"update-program", kvtool.dir.File(c.file), "--port", c.device};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const test::KvtoolResult r = kvtool.Run(args);
    EXPECT_EQ(r.status, 1) << c.device << " " << c.needle;
    EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.needle << "\n" << r.err;
    EXPECT_EQ(r.err.find("erfolgreich"), std::string::npos) << c.needle;
  }
}

}  // namespace
}  // namespace kv
