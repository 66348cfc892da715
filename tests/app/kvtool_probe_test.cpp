// kvtool probe: the connection test and its report from the command line.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";

const char* const kNotConnected =
    "Verbindung mit Kelvane konnte nicht hergestellt werden.\n"
    "Bitte überprüfen Sie, ob die Kelvane am eingestellten\n"
    "COM-Port angeschlossen und eingeschaltet ist!\n\n";

TEST(KvtoolProbe, PrintsTheReportAndKeepsTheLineFound) {
  test::TempDir dir;
  // An unusable line in KV.CFG: the test starts at 9600 E; the Tools switch is kept.
  dir.Write("KV.CFG", "\\C\\1\r\n\\B\\1200\r\n\\P\\N\r\nEDT\r\n");
  const auto r =
      test::RunProgram(kKvtool, {"probe", "--port", "sim:KV3?line=19200E&level=0123456789ABCDEF"},
                       dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Verbindung ist hergestellt!\n"
            "\n"
            "Gerätetyp: KV 3\n"
            "Softwarestand: 0123456789ABCDEF\n"
            "Baudrate: 19200\n"
            "Parität: gerade\n"
            "Datenbits: 7\n"
            "COM-Port: 1\n"
            "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\1\r\n\\B\\19200\r\n\\P\\E\r\nEDT\r\n");
}

TEST(KvtoolProbe, NoDeviceEndsWithTheNotConnectedMessage) {
  test::TempDir dir;
  dir.Write("KV.CFG", "\\C\\2\r\n\\B\\4800\r\n\\P\\O\r\n");
  const auto r =
      test::RunProgram(kKvtool, {"probe", "--port", "sim:KV3?silent=*"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kNotConnected);
  // Nothing was found, so nothing is kept.
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\2\r\n\\B\\4800\r\n\\P\\O\r\n");
}

TEST(KvtoolProbe, BusyPortOneMessageThenNotConnected) {
  test::TempDir dir;
  const auto r =
      test::RunProgram(kKvtool, {"probe", "--port", "sim:KV3?openfail=*"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("COM1: lässt sich nicht öffnen!\n\n") + kNotConnected);
  EXPECT_FALSE(dir.Exists("KV.CFG"));
}

#if !defined(_WIN32)
TEST(KvtoolProbe, FindsKelvaneSimThroughTheSerialPort) {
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
