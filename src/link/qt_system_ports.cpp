#include "link/qt_system_ports.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace kv {
namespace {

// The folder udev fills with one link per serial device, named by maker, product and serial
// number, so the name stays when the adapter gets another ttyUSB number.
const char kByIdFolder[] = "/dev/serial/by-id";

}  // namespace

std::vector<SystemPort> QtSystemPorts() {
  const QFileInfoList links =
      QDir(QString::fromLatin1(kByIdFolder)).entryInfoList(QDir::System | QDir::Files);
  std::vector<SystemPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SystemPort port;
    port.path = info.systemLocation().toStdString();
    port.description = info.description().toStdString();
    port.manufacturer = info.manufacturer().toStdString();
    port.serial_number = info.serialNumber().toStdString();
    if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
      port.vendor_id = info.vendorIdentifier();
      port.product_id = info.productIdentifier();
    }
    const QString target = QFileInfo(info.systemLocation()).canonicalFilePath();
    for (const QFileInfo& link : links) {
      if (!target.isEmpty() && link.canonicalFilePath() == target) {
        port.by_id.push_back(link.absoluteFilePath().toStdString());
      }
    }
    std::sort(port.by_id.begin(), port.by_id.end());
    ports.push_back(std::move(port));
  }
  std::sort(ports.begin(), ports.end(),
            [](const SystemPort& a, const SystemPort& b) { return a.path < b.path; });
  return ports;
}

bool QtDeviceFileExists(const std::string& device) {
  return QFileInfo::exists(QString::fromStdString(device));
}

}  // namespace kv
