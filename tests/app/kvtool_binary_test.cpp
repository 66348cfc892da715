// The built kvtool end to end: its main(), the real clock and event pump, a real serial port.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";

TEST(KvtoolBinary, HelpIsGermanAndSucceeds) {
  test::TempDir dir;
  const auto r = test::RunProgram(kKvtool, {"--help"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Aufruf: kvtool [Optionen] BEFEHL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--port"), std::string::npos);
  EXPECT_NE(r.out.find("--yes"), std::string::npos);
  EXPECT_FALSE(dir.Exists("KV.CFG"));  // help touches nothing
}

TEST(KvtoolBinary, WrongUseExitsWithTwo) {
  test::TempDir dir;
  const auto r = test::RunProgram(kKvtool, {"gibtesnicht"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unbekannter Befehl: gibtesnicht"), std::string::npos) << r.err;
}

#if !defined(_WIN32)
// The box names the COM port only; the line under it names the device and the system's reason in
// German, whatever the locale.
TEST(KvtoolBinary, APortThatDoesNotOpenIsNamedWithItsReason) {
  test::TempDir dir;
  dir.Write("ordinary-file", "");
  struct Case {
    std::string device;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/ttyUSB-kv-none", "(/dev/ttyUSB-kv-none: Datei oder Verzeichnis nicht gefunden)"},
      {dir.File("ordinary-file"),
       "(" + dir.File("ordinary-file") + ": Das Gerät ist keine serielle Schnittstelle)"},
  };
  for (const Case& c : cases) {
    const auto r = test::RunProgram(kKvtool, {"--port", c.device, "probe"}, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("COM1: lässt sich nicht öffnen!\n" + c.reason + "\n\n", 0), 0u) << r.err;
  }
}

TEST(KvtoolBinary, ProbeFindsKelvaneSimThroughTheSerialPort) {
  test::SimProgram sim({"KV2", "line=2400O"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  test::TempDir dir;
  dir.Write("KVPORTS.CFG", "COM3=" + path + "\n");
  const auto r = test::RunProgram(kKvtool, {"probe", "--port", "COM3"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Gerätetyp: KV 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Baudrate: 2400\nParität: ungerade\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("COM-Port: 3\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\3\r\n\\B\\2400\r\n\\P\\O\r\n");
}
#endif

}  // namespace
}  // namespace kv
