// kvtool query end to end: the built kvtool, a real serial port and kelvane-sim on a pty.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

#if !defined(_WIN32)
// Starts the simulator on a pseudo-terminal, makes its path the device of COM3 and runs the built
// kvtool twice in the same folder, comparing the full output. The simulator must be running before
// KVPORTS.CFG is written, because its path is known only then.
TEST(KvtoolQueryPty, CollectiveQueryThroughTheSerialPortWithDesignations) {
  test::TempDir dir;
  dir.Write("werte.txt",
            "123 00004711 0017 _ -----\n123 00004712 0003 + 20.5\n"
            "007 12345678 1023 _ 98.10\n007 12345678 0003 _ hoch\n");
  test::SimProgram sim({"KV3", "line=4800O", "values=" + dir.File("werte.txt")});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  dir.Write("KV.CFG", "\\C\\3\r\n\\B\\4800\r\n\\P\\O\r\n");
  // KV.CFG selects port 3 and this line gives it a device, so neither run needs --port.
  dir.Write("KVPORTS.CFG", "COM3=" + path + "\n");
  const std::string kvtool = KV_BINARY_DIR "/app/kvtool/kvtool";
  const std::string mes = std::string(KV_TEST_DATA_DIR) + "/tables/good.mes";

  auto r = test::RunProgram(kvtool, {"query", "P", "--mes", mes}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "   Tank : 0017   ----- |   Öl°C : 0003 +  20.6 |   Druck: 1023   98.08 \n"
            "   Druck: 0003    hoch |");
  // Without --mes the point's number stands where the designation was. The simulator is still the
  // same one, so the value has moved on from 98.08 to 98.09.
  r = test::RunProgram(kvtool, {"query", "J", "--mst", "12345678", "--log"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "PC -> KV  S\nPC <- KV  A\nPC -> KV  J    12345678:     <CR>\n"
            "PC <- KV  J12345678: 1023   98.09 <CR>\nPC <- KV  12345678: 0003    hoch <CR>\n"
            "PC <- KV  E<CR>\nPC -> KV  A\n"
            "12345678: 1023   98.09 |12345678: 0003    hoch |");
}
#endif

}  // namespace
}  // namespace kv
