// kvtool ports, and --json read back by a JSON parser: one object a line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

using nlohmann::json;

// Every line of the output as a parsed JSON object; a line that does not parse fails the test.
std::vector<json> JsonLines(const std::string& out) {
  std::vector<json> objects;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    json parsed = json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << line;
    EXPECT_TRUE(parsed.is_object()) << line;
    objects.push_back(std::move(parsed));
  }
  return objects;
}

std::vector<SystemPort> OneAdapter() {
  SystemPort ftdi;
  ftdi.path = "/dev/ttyUSB0";
  ftdi.description = "FT232R USB UART";
  ftdi.manufacturer = "FTDI";
  ftdi.serial_number = "A10K\"1\\2";  // quotes and backslashes survive the round trip
  ftdi.vendor_id = 0x0403;
  ftdi.product_id = 0x6001;
  ftdi.by_id = {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"};
  SystemPort builtin;
  builtin.path = "/dev/ttyS0";
  return {ftdi, builtin};
}

TEST(KvtoolPorts, ListsThePortsThenTheComPortsAndSucceeds) {
  test::InProcessKvtool kvtool;
  kvtool.system_ports = OneAdapter();
  kvtool.dir.Write("KVPORTS.CFG",
                   "COM1=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\nCOM2=sim:KV3\n"
                   "COM3=/dev/ttyUSB3\n");
  const auto r = kvtool.Run({"ports"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("  /dev/ttyUSB0\n      Beschreibung: FT232R USB UART\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("      USB-Kennung:  0403:6001\n"), std::string::npos) << r.out;
  const std::string coms =
      "COM-Ports (KVPORTS.CFG oder Vorgabe):\n"
      "  COM1  /dev/serial/by-id/usb-FTDI_FT232R-if00-port0 – FT232R USB UART, Seriennr. "
      "A10K\"1\\2\n"
      "  COM2  sim:KV3\n"
      "  COM3  /dev/ttyUSB3 – nicht vorhanden\n"
      "  COM4  " +
      PortMap::DefaultDevice(4) + " – nicht vorhanden\n";
  EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), coms.size())), coms) << r.out;
  EXPECT_TRUE(kvtool.opened.empty());  // listing opens no port
  EXPECT_FALSE(r.kv_cfg);

  // --port names the device of the chosen port, as for every command.
  const auto chosen = kvtool.Run({"--port", "/dev/ttyUSB0", "ports"});
  EXPECT_NE(chosen.out.find("  COM1  /dev/ttyUSB0 – FT232R USB UART"), std::string::npos)
      << chosen.out;
}

TEST(KvtoolPorts, AnUnreadablePortFileFailsWithItsReason) {
  test::InProcessKvtool kvtool;
  std::filesystem::create_directory(kvtool.dir.File("KVPORTS.CFG"));
  const auto r = kvtool.Run({"ports"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("kvtool ports: Portdatei lässt sich nicht lesen"), std::string::npos)
      << r.err;
}

TEST(KvtoolJson, PortsGivesOneObjectPerPortAndPerComPort) {
  test::InProcessKvtool kvtool;
  kvtool.system_ports = OneAdapter();
  kvtool.dir.Write("KVPORTS.CFG", "COM1=/dev/ttyUSB0\n");
  const auto r = kvtool.Run({"ports", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0]["schnittstelle"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[0]["beschreibung"], "FT232R USB UART");
  EXPECT_EQ(lines[0]["hersteller"], "FTDI");
  EXPECT_EQ(lines[0]["seriennummer"], "A10K\"1\\2");
  EXPECT_EQ(lines[0]["usb"], "0403:6001");
  EXPECT_EQ(lines[0]["feste_namen"], json::array({"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}));
  EXPECT_TRUE(lines[1]["usb"].is_null());
  EXPECT_EQ(lines[1]["feste_namen"], json::array());
  EXPECT_EQ(lines[2]["com"], "COM1");
  EXPECT_EQ(lines[2]["geraet"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[2]["vorhanden"], true);
  EXPECT_EQ(lines[2]["schnittstelle"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[2]["text"], "/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K\"1\\2");
  EXPECT_EQ(lines[3]["com"], "COM2");
  EXPECT_EQ(lines[3]["vorhanden"], false);
  EXPECT_TRUE(lines[3]["schnittstelle"].is_null());
  EXPECT_EQ(lines[5]["com"], "COM4");
}

}  // namespace
}  // namespace kv
