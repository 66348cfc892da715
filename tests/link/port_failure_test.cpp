// The reasons a port does not open, in German whatever the system's locale.
#include "link/port_failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/errors.h"
#include "link/port_map.h"
#include "link/routed_comm.h"

namespace kv {
namespace {

TEST(PortFailure, CommonErrnoValuesGetTheirGermanReason) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
      {ENODEV, "Datei oder Verzeichnis nicht gefunden"},
      {ENXIO, "Datei oder Verzeichnis nicht gefunden"},
      {EACCES, "Keine Berechtigung (Gruppe dialout?)"},
      {EPERM, "Keine Berechtigung (Gruppe dialout?)"},
      {EBUSY, "Das Gerät oder die Ressource ist belegt"},
      {ENOTTY, "Das Gerät ist keine serielle Schnittstelle"},
      {EIO, "Das Gerät ist nicht mehr erreichbar"},
      {EINVAL, "Die Leitungseinstellung wird vom Gerät nicht unterstützt"},
      {ETIMEDOUT, "Zeitüberschreitung"},
      {0, "Unbekannter Fehler"},
      {ENOSPC, "Unbekannter Fehler"},
  };
  for (const auto& [error_number, text] : cases) {
    EXPECT_EQ(PortFailureText(PortFailureOfErrno(error_number)), text) << error_number;
  }
}

TEST(PortFailure, RoutedCommTellsTheDeviceAndTheReasonAndStillThrows) {
  const PortMap map("");  // no port file: the platform's defaults
  std::vector<std::string> told;
  const auto observe = [&](const std::string& device, const std::string& reason) {
    told.push_back(device + " | " + reason);
  };
  struct Case {
    RoutedComm::Opener opener;
    std::string told;
  };
  const std::string device = PortMap::DefaultDevice(2);
  const Case cases[] = {
      // No device made: it is not there.
      {[](const std::string&) { return std::unique_ptr<CommControl>(); },
       device + " | Datei oder Verzeichnis nicht gefunden"},
      // A device that says why in German keeps its reason.
      {[](const std::string& name) -> std::unique_ptr<CommControl> {
         throw PortOpenError(name, PortFailureText(PortFailure::kBusy));
       },
       device + " | Das Gerät oder die Ressource ist belegt"},
      // Any other port failure is told as it is.
      {[](const std::string&) -> std::unique_ptr<CommControl> {
         throw PortError("Simulierte Kelvane: Port lässt sich nicht öffnen");
       },
       device + " | Simulierte Kelvane: Port lässt sich nicht öffnen"},
  };
  for (const Case& c : cases) {
    told.clear();
    RoutedComm comm(map, c.opener);
    comm.OnOpenFailure(observe);
    comm.SetCommPort(2);
    EXPECT_THROW(comm.Open(), PortError);
    EXPECT_EQ(told, std::vector<std::string>{c.told});
    EXPECT_FALSE(comm.IsOpen());
  }
}

}  // namespace
}  // namespace kv
