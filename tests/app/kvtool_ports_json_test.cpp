// kvtool ports, and --json read back by a JSON parser: one object a line.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "kvtool/json_line.h"
#include "support/in_process_kvtool.h"

namespace kv {
namespace {

using nlohmann::json;

// Every line of the output as a parsed JSON object; a line that does not parse fails the test.
std::vector<json> JsonLines(const std::string& out) {
  std::vector<json> objects;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // The last argument turns exceptions off: a bad line comes back as a discarded value, is
    // reported with its text, and the remaining lines are still looked at.
    json parsed = json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << line;
    EXPECT_TRUE(parsed.is_object()) << line;
    // Bad lines are kept too, so the number of objects stays the number of lines.
    objects.push_back(std::move(parsed));
  }
  return objects;
}

// Two ports at the extremes: a USB adapter with every field filled, and one with nothing but a
// path, for which the output has to do without description, USB numbers and fixed names.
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
  // One case per line: a fixed name that must lead to the adapter at /dev/ttyUSB0, a simulated
  // device, and a port that is not in the list. COM4 is left out and so shows the default device.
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
  // The COM list has to be the end of the output, so only the last coms.size() bytes are compared.
  // The min keeps the start from wrapping below zero when the output is shorter: with 50 bytes it
  // is 50 - 50 = 0.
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
  // A directory under the file's name cannot be read as a file by anyone, root included, which
  // removed permissions would not ensure.
  std::filesystem::create_directory(kvtool.dir.File("KVPORTS.CFG"));
  const auto r = kvtool.Run({"ports"});
  EXPECT_EQ(r.status, 1);
  // No part of the list may appear before the failure.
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
  // Two system ports and COM1 to COM4 make six. ASSERT, because the lines are indexed up to 5
  // below.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0]["schnittstelle"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[0]["beschreibung"], "FT232R USB UART");
  EXPECT_EQ(lines[0]["hersteller"], "FTDI");
  EXPECT_EQ(lines[0]["seriennummer"], "A10K\"1\\2");
  EXPECT_EQ(lines[0]["usb"], "0403:6001");
  EXPECT_EQ(lines[0]["feste_namen"], json::array({"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}));
  // The port without USB numbers still has the key, with null; missing fixed names are an empty
  // array, not null.
  EXPECT_TRUE(lines[1]["usb"].is_null());
  EXPECT_EQ(lines[1]["feste_namen"], json::array());
  EXPECT_EQ(lines[2]["com"], "COM1");
  EXPECT_EQ(lines[2]["geraet"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[2]["vorhanden"], true);
  EXPECT_EQ(lines[2]["schnittstelle"], "/dev/ttyUSB0");
  EXPECT_EQ(lines[2]["text"], "/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K\"1\\2");
  EXPECT_EQ(lines[3]["com"], "COM2");
  // COM2 is not in the file, and its default device is not among the two ports given above.
  EXPECT_EQ(lines[3]["vorhanden"], false);
  EXPECT_TRUE(lines[3]["schnittstelle"].is_null());
  EXPECT_EQ(lines[5]["com"], "COM4");
}

TEST(KvtoolJson, ProbeGivesTheLineFound) {
  test::InProcessKvtool kvtool;
  const auto r =
      kvtool.Run({"--json", "probe", "--port", "sim:KV2?line=4800O&level=0123456789ABCDEF"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  // Compares the whole object, so a missing, additional or renamed key fails, while the order of
  // the keys does not matter. The port's "line=4800O" comes back split into the number 4800 and
  // the letter O.
  EXPECT_EQ(lines[0],
            json::parse(R"({"port": "COM1", "geraet": "sim:KV2?line=4800O&level=0123456789ABCDEF",
      "geraetetyp": "KV 2", "softwarestand": "0123456789ABCDEF", "baudrate": 4800,
      "paritaet": "O"})"));
  // Without a device: the messages as ever, nothing on stdout.
  const auto none = kvtool.Run({"probe", "--json", "--port", "sim:KV3?silent=*"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("Verbindung mit Kelvane konnte nicht hergestellt werden."),
            std::string::npos);
}

TEST(KvtoolJson, QueryGivesOneObjectPerDisplayedRowWithItsEntries) {
  test::InProcessKvtool kvtool;
  const std::string mes = std::string(KV_TEST_DATA_DIR) + "/tables/good.mes";
  // The same query without --json, kept as the reference for the entries' texts at the end.
  const auto text = kvtool.Run({"--port", "sim:KV3?line=9600O", "query", "P", "--mes", mes});
  const auto r = kvtool.Run({"--port", "sim:KV3?line=9600O", "query", "P", "--mes", mes, "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0]["zeile"], 1);
  EXPECT_EQ(lines[1]["zeile"], 2);
  // ASSERT, since the entries are then read by index.
  ASSERT_EQ(lines[0]["eintraege"].size(), 3u);
  EXPECT_EQ(lines[0]["eintraege"][0], json::parse(R"({"text": "   Tank : 0017   12.34 ",
      "messstelle": "Tank", "parameter": "0017", "messwert": "12.34"})"));
  EXPECT_EQ(lines[0]["eintraege"][2]["messstelle"], "Öl°C");
  EXPECT_EQ(lines[1]["eintraege"][1]["messwert"], "- -0.40");
  // The entries' texts are the rows shown without --json.
  std::string rows;
  // Puts the plain rows together again: every entry is followed by "|", and the last one of a row
  // is replaced by the newline, so "a|b|" becomes "a|b\n".
  for (const json& line : lines) {
    for (const json& entry : line["eintraege"]) {
      rows += entry["text"].get<std::string>() + "|";
    }
    rows.back() = '\n';
  }
  EXPECT_EQ(rows, text.out);

  const auto logged = kvtool.Run({"--port", "sim:KV3?line=9600O", "query", "Z", "--mst", "00004711",
                                  "--par", "0003", "--json", "--log"});
  EXPECT_EQ(logged.status, 0) << logged.err;
  const std::vector<json> traffic = JsonLines(logged.out);
  // At least one line of traffic and the result. With --log the traffic lines are JSON objects too
  // and come first, so the result is the last line.
  ASSERT_GE(traffic.size(), 2u) << logged.out;
  EXPECT_EQ(traffic.front()["verkehr"], "PC -> KV  S");
  EXPECT_EQ(traffic.back()["eintraege"][0]["messstelle"], "00004711");
}

TEST(KvtoolJson, PowerGivesTheSixValuesWithUnitsAndTheState) {
  test::InProcessKvtool kvtool;
  // The plain output is compared with the JSON values further down, which needs the simulated
  // device to report the same first status in both runs.
  const auto text = kvtool.Run({"--port", "sim:KV3?line=9600O", "power", "--count", "2"});
  const auto r = kvtool.Run({"--port", "sim:KV3?line=9600O", "power", "--count", "2", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // Five values come as a number with its unit. The sixth, ladebetrieb, is a state and has a code
  // and a text instead.
  const std::pair<const char*, const char*> units[] = {{"akkuladung", "%"},
                                                       {"akkuspannung", "V"},
                                                       {"netzteilspannung", "V"},
                                                       {"akkukapazitaet", "%"},
                                                       {"temperatur", "°C"}};
  for (const json& line : lines) {
    for (const auto& [name, unit] : units) {
      EXPECT_TRUE(line[name]["wert"].is_number()) << name;
      EXPECT_EQ(line[name]["einheit"], unit) << name;
    }
    EXPECT_TRUE(line["ladebetrieb"]["code"].is_number_integer());
  }
  // The same status as the texts of the plain output: "80.2%", "7.066V", " 25°C", the state.
  std::istringstream first(text.out.substr(0, text.out.find('\n')));
  std::vector<std::string> shown;
  // The first status is one line with its fields separated by tabs.
  for (std::string field; std::getline(first, field, '\t');) {
    shown.push_back(field);
  }
  ASSERT_EQ(shown.size(), 6u) << text.out;
  const json& values = lines[0];
  // stod skips leading blanks and stops at the first character that is not part of the number, so
  // "80.2%" gives 80.2 and " 25°C" gives 25 without cutting off the unit.
  EXPECT_DOUBLE_EQ(std::stod(shown[0]), values["akkuladung"]["wert"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(shown[1]), values["akkuspannung"]["wert"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(shown[2]), values["netzteilspannung"]["wert"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(shown[3]), values["akkukapazitaet"]["wert"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(shown[4]), values["temperatur"]["wert"].get<double>());
  // The state has no number to extract and must match as text.
  EXPECT_EQ(shown[5], values["ladebetrieb"]["text"]);
}

TEST(KvtoolJson, JsonLineEscapesWhatJsonNeedsEscaped) {
  // Quote, backslash and the control characters below 20 hex must be escaped in JSON; 7F and the
  // two bytes of "ä" may stand as they are.
  const std::string awkward = std::string("a\"b\\c\n\r\t\x01\x7f ä");
  // Reading the line back with a parser checks the meaning and leaves open which of the permitted
  // escapes JsonLine chooses.
  const json back = json::parse(JsonLine().Text("t", awkward).Number("n", 0.1).Line());
  EXPECT_EQ(back["t"], awkward);
  EXPECT_DOUBLE_EQ(back["n"].get<double>(), 0.1);
  // JSON has no notation for infinity, so null takes its place and the line stays parseable.
  EXPECT_TRUE(
      json::parse(JsonLine().Number("inf", std::numeric_limits<double>::infinity()).Line())["inf"]
          .is_null());
}

}  // namespace
}  // namespace kv
