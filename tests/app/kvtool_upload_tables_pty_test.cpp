// End to end: kvtool upload-tables through the real Qt serial port against kelvane-sim on a
// pseudo-terminal, in real time. The device starts on its 4800,O,7,1 dialogue line, so the upload
// runs the connection test and switches the line to 19200,n,8,1.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

const std::string kKvtool = KV_BINARY_DIR "/app/kvtool/kvtool";
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";

TEST(KvtoolUploadTablesOnPty, TheDeviceHoldsTheImageKvtoolWrites) {
  test::TempDir dir;
  for (const char* name : {"good.mes", "good.par", "good.zuo"}) {
    std::filesystem::copy_file(kData + name, dir.path() / name);
  }
  const std::string saved = dir.File("received.bin");
  test::SimProgram sim({"--tables=" + saved, "KV3", "line=4800O"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "kelvane-sim printed: " << path;
  dir.Write("KVPORTS.CFG", "COM2=" + path + "\n");
  dir.Write("KV.CFG", "\\C\\2\r\n\\B\\9600\r\n\\P\\E\r\n");

  const test::ProgramResult upload = test::RunProgram(
      kKvtool, {"upload-tables", "good.mes", "good.par", "good.zuo"}, dir.path().string());
  EXPECT_EQ(upload.status, 0) << upload.err;
  EXPECT_NE(upload.err.find("Tabellenupdate erfolgreich abgeschlossen!"), std::string::npos)
      << upload.err;
  // The connection test found the device's line and the program keeps it.
  EXPECT_NE(dir.Read("KV.CFG").find("\\B\\4800"), std::string::npos) << dir.Read("KV.CFG");
  ASSERT_EQ(sim.End(SIGTERM), 0);

  const test::ProgramResult image = test::RunProgram(
      kKvtool, {"image", "good.mes", "good.par", "good.zuo", "--layout", "kv3", "--out", "kv3.img"},
      dir.path().string());
  ASSERT_EQ(image.status, 0) << image.err;
  const std::string received = dir.Read("received.bin");
  EXPECT_EQ(received.size(), 16384u);
  EXPECT_TRUE(received == dir.Read("kv3.img"));
}

}  // namespace
}  // namespace kv

#endif
