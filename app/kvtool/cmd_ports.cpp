// kvtool ports: the serial ports of the system and the device each COM port opens.
#include <ostream>

#include "base/errors.h"
#include "kvtool/commands.h"
#include "kvtool/json_line.h"
#include "link/system_ports.h"

namespace kv {
namespace {

// Strings the ports and then the COM assignments together, one record per pass. Nothing is put
// between two records here, so each Line() has to bring its own line end. Both kinds of record
// carry "schnittstelle"; only the second kind has "com", which tells them apart.
std::string PortsJson(const std::vector<SystemPort>& ports,
                      const std::vector<ComPortDevice>& coms) {
  std::string out;
  for (const SystemPort& port : ports) {
    JsonLine line;
    line.Text("schnittstelle", port.path)
        .Text("beschreibung", port.description)
        .Text("hersteller", port.manufacturer)
        .Text("seriennummer", port.serial_number);
    const std::string usb = UsbIds(port);
    if (usb.empty()) {
      line.Null("usb");
    } else {
      line.Text("usb", usb);
    }
    out += line.Texts("feste_namen", port.by_id).Line();
  }
  for (const ComPortDevice& com : coms) {
    JsonLine line;
    line.Text("com", "COM" + std::to_string(com.port))
        .Text("geraet", com.device)
        .Bool("vorhanden", com.present);
    // A COM number can be assigned to a device that matches no listed port. The key is then
    // written as null instead of being left out, so every COM record has the same keys.
    if (com.system != nullptr) {
      line.Text("schnittstelle", com.system->path);
    } else {
      line.Null("schnittstelle");
    }
    out += line.Text("text", ComPortText(com)).Line();
  }
  return out;
}

}  // namespace

int RunPorts(Tool& tool, const CommandArgs& args) {
  if (!args.positionals.empty()) {
    tool.err << "kvtool ports: keine Argumente erwartet\n";
    return UsageError(tool);
  }
  // Without a port lister in the environment the list is simply empty; the COM assignments are
  // still described.
  const std::vector<SystemPort> ports =
      tool.env.system_ports ? tool.env.system_ports() : std::vector<SystemPort>{};
  std::vector<ComPortDevice> coms;
  try {
    // Runs before anything goes to tool.out, so a PortError leaves the output empty.
    coms = DescribeComPorts(tool.ports, ports, tool.env.device_exists);
  } catch (const PortError& error) {
    // KVPORTS.CFG is there but cannot be read: which device a port opens is not known.
    tool.err << "kvtool ports: " << error.what() << "\n";
    return kExitFailure;
  }
  tool.out << (args.Flag("json") ? PortsJson(ports, coms) : PortListingText(ports, coms))
           << std::flush;
  return kExitOk;
}

}  // namespace kv
