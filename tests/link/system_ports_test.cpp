// Which device a COM port opens and what the system says of it, on a given list of ports.
#include "link/system_ports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/temp_dir.h"

namespace kv {
namespace {

// Used both as the adapter's by_id entry and as a configured device, so the two spellings cannot
// drift apart. As a char array it needs a std::string on one side of each concatenation.
const char kFtdiById[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";

// An FTDI adapter with its stable name, a built-in port the system says nothing of, and an
// adapter without USB ids or serial number.
std::vector<SystemPort> GivenPorts() {
  SystemPort ftdi;
  ftdi.path = "/dev/ttyUSB0";
  ftdi.description = "FT232R USB UART";
  ftdi.manufacturer = "FTDI";
  ftdi.serial_number = "A10K1234";
  // The ids are numbers here and are shown as four lower-case hex digits each, so 0x0403 and
  // 0x6001 become "0403:6001" with the leading zero kept.
  ftdi.vendor_id = 0x0403;
  ftdi.product_id = 0x6001;
  ftdi.by_id = {kFtdiById};
  // Only the path is set. The other fields keep their defaults, which must give no lines in the
  // listing.
  SystemPort builtin;
  builtin.path = "/dev/ttyS0";
  SystemPort plain;
  plain.path = "/dev/ttyACM0";
  plain.description = "Modem";
  // The listing test expects the ports in exactly this order.
  return {ftdi, builtin, plain};
}

class SystemPortsTest : public ::testing::Test {
 protected:
  // Goes through a real file, so reading it is tested as well. Calls within one test reuse the
  // same file name.
  PortMap Map(const std::string& config) {
    dir.Write("KVPORTS.CFG", config);
    return PortMap(dir.File("KVPORTS.CFG"));
  }
  // Devices that are there without being listed.
  DevicePresence Files(std::set<std::string> there) {
    // The set is captured by copy because the parameter ends with this call, while the returned
    // function is used later.
    return [there](const std::string& device) { return there.count(device) != 0; };
  }

  test::TempDir dir;
};

TEST_F(SystemPortsTest, EachComPortSaysItsDeviceAndWhatTheSystemKnows) {
  struct Case {
    std::string config;  // KVPORTS.CFG
    int port;
    std::string text;
    bool present;
    const char* system;  // the listed port it is; nullptr for none
  };
  // The text is the device, then after a dash what is known of it. A missing part is left out with
  // its separator: /dev/ttyACM0 has a description but no serial number and gives "/dev/ttyACM0 –
  // Modem".
  const Case cases[] = {
      {"COM1=/dev/ttyUSB0\n", 1, "/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K1234", true,
       "/dev/ttyUSB0"},
      // The stable name finds the port it points to.
      {std::string("COM2=") + kFtdiById + "\n", 2,
       std::string(kFtdiById) + " – FT232R USB UART, Seriennr. A10K1234", true, "/dev/ttyUSB0"},
      // Listed, but the system says nothing: the device alone.
      {"COM3=/dev/ttyS0\n", 3, "/dev/ttyS0", true, "/dev/ttyS0"},
      {"COM3=/dev/ttyACM0\n", 3, "/dev/ttyACM0 – Modem", true, "/dev/ttyACM0"},
      // Not listed, but there (a pseudo-terminal).
      {"COM1=/dev/pts/7\n", 1, "/dev/pts/7", true, nullptr},
      {"COM2=sim:KV3\n", 2, "sim:KV3", true, nullptr},
      // Neither listed nor there.
      {"COM1=/dev/ttyUSB3\n", 1, "/dev/ttyUSB3 – nicht vorhanden", false, nullptr},
      // Without an entry the platform's default.
      {"", 4, PortMap::DefaultDevice(4) + " – nicht vorhanden", false, nullptr},
  };
  const std::vector<SystemPort> ports = GivenPorts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    const PortMap map = Map(c.config);
    // The presence check knows only the pseudo-terminal and the simulator, so /dev/ttyS0 has to
    // count as present through the list alone, and /dev/ttyUSB3, found in neither, as absent.
    const ComPortDevice com = DescribeComPort(c.port, map, ports, Files({"/dev/pts/7", "sim:KV3"}));
    EXPECT_EQ(ComPortText(com), c.text);
    EXPECT_EQ(com.present, c.present);
    // An assertion, not an expectation, because the path is read through this pointer below.
    ASSERT_EQ(com.system != nullptr, c.system != nullptr);
    if (c.system != nullptr) {
      EXPECT_EQ(com.system->path, c.system);
    }
  }
}

TEST_F(SystemPortsTest, TheListingShowsEveryPortThenTheFourComPorts) {
  const PortMap map = Map(std::string("COM1=") + kFtdiById + "\nCOM2=/dev/ttyUSB3\n");
  const std::vector<SystemPort> ports = GivenPorts();
  // COM3 and COM4 both fall back to their defaults, but only COM3's device is declared present, so
  // the two lines differ in the note at the end.
  const auto coms = DescribeComPorts(map, ports, Files({PortMap::DefaultDevice(3)}));
  EXPECT_EQ(PortListingText(ports, coms),
            "Serielle Schnittstellen des Systems:\n"
            "  /dev/ttyUSB0\n"
            "      Beschreibung: FT232R USB UART\n"
            "      Hersteller:   FTDI\n"
            "      Seriennummer: A10K1234\n"
            "      USB-Kennung:  0403:6001\n"
            "      Fester Name:  " +
                std::string(kFtdiById) +
                "\n"
                "  /dev/ttyS0\n"
                "  /dev/ttyACM0\n"
                "      Beschreibung: Modem\n"
                "\n"
                "COM-Ports (KVPORTS.CFG oder Vorgabe):\n"
                "  COM1  " +
                kFtdiById +
                " – FT232R USB UART, Seriennr. A10K1234\n"
                "  COM2  /dev/ttyUSB3 – nicht vorhanden\n"
                "  COM3  " +
                PortMap::DefaultDevice(3) +
                "\n"
                "  COM4  " +
                PortMap::DefaultDevice(4) + " – nicht vorhanden\n");
}

TEST_F(SystemPortsTest, NoPortsAtAll) {
  const PortMap map = Map("");
  // With no ports and no presence check given, the default devices must be reported as absent.
  const std::string text = PortListingText({}, DescribeComPorts(map, {}, {}));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("Serielle Schnittstellen des Systems:\n  keine gefunden\n\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("  COM1  " + PortMap::DefaultDevice(1) + " – nicht vorhanden\n"),
            std::string::npos);
}

TEST_F(SystemPortsTest, UsbIdsOnlyWhenBothAreKnown) {
  SystemPort port;
  EXPECT_EQ(UsbIds(port), "");
  // One id alone must not produce half a pair such as "1a86:".
  port.vendor_id = 0x1a86;
  EXPECT_EQ(UsbIds(port), "");
  port.product_id = 0x7523;
  EXPECT_EQ(UsbIds(port), "1a86:7523");
}

TEST_F(SystemPortsTest, TipsSayWhyWhenThePortFileCannotBeRead) {
  // A directory in the file's place makes reading fail even for a user whom file permissions do
  // not stop.
  std::filesystem::create_directory(dir.File("KVPORTS.CFG"));
  const PortMap map(dir.File("KVPORTS.CFG"));
  const std::vector<std::string> tips = ComPortTips(map, GivenPorts(), {});
  // One tip for each COM port. The read failure concerns the whole map, so each of them carries
  // the reason in place of a device.
  ASSERT_EQ(tips.size(), 4u);
  for (const std::string& tip : tips) {
    EXPECT_EQ(tip.rfind("Portdatei lässt sich nicht lesen: ", 0), 0u) << tip;
  }
  // The directory has to go first, or Map could not write a file under that name.
  std::filesystem::remove(dir.File("KVPORTS.CFG"));
  const PortMap good = Map("COM1=/dev/ttyUSB0\n");
  EXPECT_EQ(ComPortTips(good, GivenPorts(), {})[0],
            "/dev/ttyUSB0 – FT232R USB UART, Seriennr. A10K1234");
}

}  // namespace
}  // namespace kv
