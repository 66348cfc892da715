// kvtool probe: the connection test and its report from the command line, in virtual time.
#include <gtest/gtest.h>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

const char* const kNotConnected =
    "Verbindung mit Kelvane konnte nicht hergestellt werden.\n"
    "Bitte überprüfen Sie, ob die Kelvane am eingestellten\n"
    "COM-Port angeschlossen und eingeschaltet ist!\n\n";

TEST(KvtoolProbe, PrintsTheReportAndKeepsTheLineFound) {
  test::InProcessKvtool kvtool;
  // An unusable line in KV.CFG: the test starts at 9600 E; the Tools switch is kept.
  kvtool.dir.Write("KV.CFG", "\\C\\1\r\n\\B\\1200\r\n\\P\\N\r\nEDT\r\n");
  const auto r = kvtool.Run({"probe", "--port", "sim:KV3?line=19200E&level=0123456789ABCDEF"});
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
  EXPECT_EQ(r.kv_cfg, "\\C\\1\r\n\\B\\19200\r\n\\P\\E\r\nEDT\r\n");
}

TEST(KvtoolProbe, NoDeviceMeansNineProbesAndTheNotConnectedMessage) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("KV.CFG", "\\C\\2\r\n\\B\\4800\r\n\\P\\O\r\n");
  const auto r = kvtool.Run({"probe", "--port", "sim:KV3?silent=*"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kNotConnected);
  EXPECT_EQ(kvtool.opened.size(), 9u);
  // Nine waits of 0.5 s for the first answer, and no more.
  EXPECT_GE(r.seconds, 4.5);
  EXPECT_LT(r.seconds, 4.6);
  // Nothing was found, so nothing is kept.
  EXPECT_EQ(r.kv_cfg, "\\C\\2\r\n\\B\\4800\r\n\\P\\O\r\n");
}

TEST(KvtoolProbe, APortThatCannotBeOpenedGivesOneMessageThenNotConnected) {
  struct Case {
    const char* what;
    const char* kvports;  // KVPORTS.CFG, or nullptr for none
    std::vector<std::string> args;
    const char* port_message;
    std::string reason;  // the line under it: the device tried and why
  };
  const Case cases[] = {
      {"busy",
       nullptr,
       {"probe", "--port", "sim:KV3?openfail=*"},
       "COM1: lässt sich nicht öffnen!",
       "(sim:KV3?openfail=*: Simulierte Kelvane: Port lässt sich nicht öffnen)"},
      {"no such device",
       nullptr,
       {"probe", "--port", "/dev/kv-none"},
       "COM1: lässt sich nicht öffnen!",
       "(/dev/kv-none: Datei oder Verzeichnis nicht gefunden)"},
      // A malformed name in the port file is a port that does not open, as any other.
      {"bad sim name in KVPORTS.CFG",
       "COM3=sim:KV9\n",
       {"probe", "--port", "COM3"},
       "COM3: lässt sich nicht öffnen!",
       "(sim:KV9: Simulierte Kelvane unbekannt: sim:KV9 (unbekanntes Modell (KV1, KV2, KV3 oder "
       "MODEM): KV9))"},
      {"KV.CFG's port without a device",
       nullptr,
       {"probe"},
       "COM1: lässt sich nicht öffnen!",
       "(" + PortMap::DefaultDevice(1) + ": Datei oder Verzeichnis nicht gefunden)"},
  };
  for (const Case& c : cases) {
    test::InProcessKvtool kvtool;
    if (c.kvports != nullptr) {
      kvtool.dir.Write("KVPORTS.CFG", c.kvports);
    }
    const auto r = kvtool.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, std::string(c.port_message) + "\n" + c.reason + "\n\n" + kNotConnected)
        << c.what;
    EXPECT_EQ(kvtool.opened.size(), 1u) << c.what;
    EXPECT_FALSE(r.kv_cfg) << c.what;
  }
}

TEST(KvtoolProbe, PortChosenByNumberGoesThroughKvPortsCfg) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("KVPORTS.CFG", "COM1=sim:KV1\nCOM3=sim:KV2?line=2400O\n");
  const auto r = kvtool.Run({"probe", "--port", "COM3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Gerätetyp: KV 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Baudrate: 2400\nParität: ungerade\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("COM-Port: 3\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.kv_cfg, "\\C\\3\r\n\\B\\2400\r\n\\P\\O\r\n");
  for (const std::string& device : kvtool.opened) {
    EXPECT_EQ(device, "sim:KV2?line=2400O");
  }
}

TEST(KvtoolProbe, ADeviceNamedOnTheCommandLineTakesKvCfgsPortNumber) {
  struct Case {
    const char* com_item;  // \C\ item of KV.CFG
    const char* report_port;
    const char* saved_port;
  };
  // "\C\" alone leaves ComPort "\", no port number: COM1 then.
  const Case cases[] = {{"\\C\\3", "COM-Port: 3\n", "\\C\\3\r\n"},
                        {"\\C\\", "COM-Port: 1\n", "\\C\\1\r\n"}};
  for (const Case& c : cases) {
    test::InProcessKvtool kvtool;
    kvtool.dir.Write("KV.CFG", std::string(c.com_item) + "\r\n\\B\\9600\r\n\\P\\E\r\n");
    const auto r = kvtool.Run({"probe", "--port=sim:KV3"});
    EXPECT_EQ(r.status, 0) << c.com_item << r.err;
    EXPECT_NE(r.out.find(c.report_port), std::string::npos) << r.out;
    EXPECT_EQ(r.kv_cfg, std::string(c.saved_port) + "\\B\\9600\r\n\\P\\E\r\n");
  }
}

}  // namespace
}  // namespace kv
