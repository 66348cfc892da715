// kelvane-sim speaks German like kvtool: its help, its wrong-use messages, DATEI for files.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kSim = KV_BINARY_DIR "/app/kelvane-sim/kelvane-sim";

TEST(KelvaneSimTexts, HelpIsGermanNamesFilesDateiAndFitsIn80Columns) {
  test::TempDir dir;
  const auto r = test::RunProgram(kSim, {"--help"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Aufruf: kelvane-sim ", 0), 0u) << r.out;
  for (const char* part : {"--tables=DATEI", "--program=DATEI", "--replay=DATEI", "Beispiel:"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
  // The search is case-sensitive and covers the whole help text, so one leftover English word
  // anywhere in it fails the test.
  for (const char* english : {"FILE", "Usage", "writes", "Example"}) {
    EXPECT_EQ(r.out.find(english), std::string::npos) << english;
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t columns = 0;
    for (const char c : line) {
      // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and add
      // nothing. "ü" is C3 BC; C3 & C0 gives C0 and counts one, BC & C0 gives 80 and counts none.
      // A byte count would charge umlauts double against the 80 columns.
      columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    EXPECT_LE(columns, 80u) << line;
  }
}

TEST(KelvaneSimTexts, WrongUseSaysWhyInGermanThenTheUsage) {
  // Each text is only the start of the expected message. Entries ending in "\n" pin the whole
  // first line; the last two leave its rest open.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--colour=red"}, "kelvane-sim: unbekannte Option: --colour\n"},
      {{"KV3", "--tables"}, "kelvane-sim: --tables braucht einen Wert\n"},
      {{"--tables="}, "kelvane-sim: leerer Dateiname für --tables\n"},
      {{"--replay=x", "KV2"}, "kelvane-sim: --replay=DATEI steht allein"},
      {{"KV4"}, "kelvane-sim: ungültiges Gerät \"KV4\": "},
  };
  test::TempDir dir;
  for (const auto& [args, says] : cases) {
    const auto r = test::RunProgram(kSim, args, dir.path().string());
    EXPECT_EQ(r.status, 2) << says;
    EXPECT_EQ(r.err.rfind(says, 0), 0u) << r.err;
    // The leading newline requires the usage to start a line of its own after the message.
    EXPECT_NE(r.err.find("\nAufruf: kelvane-sim "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << says;
  }
}

}  // namespace
}  // namespace kv
#endif
