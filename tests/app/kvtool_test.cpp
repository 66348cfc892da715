#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";

TEST(Kvtool, HelpIsGermanAndSucceeds) {
  test::TempDir dir;
  const auto r = test::RunProgram(kKvtool, {"--help"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Aufruf: kvtool [Optionen] BEFEHL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--port"), std::string::npos);
  EXPECT_NE(r.out.find("--yes"), std::string::npos);
  EXPECT_FALSE(dir.Exists("KV.CFG"));  // help touches nothing
}

TEST(Kvtool, WrongUseExitsWithTwo) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "Aufruf:"},
      {{"gibtesnicht"}, "unbekannter Befehl: gibtesnicht"},
      {{"--port"}, "--port braucht einen Wert"},
  };
  for (const Case& c : cases) {
    const auto r = test::RunProgram(kKvtool, c.args, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kv
