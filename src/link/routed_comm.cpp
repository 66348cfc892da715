/*
 * Forwards port calls to a control that is chosen only at Open, when the port number is turned
 * into a device name. Settings, port number and DTR are remembered and replayed into the control
 * before it opens. Close parks a reusable control as a spare for a later Open. Writing and reading
 * throw PortError unless the device is open.
 */
#include "link/routed_comm.h"

#include "base/errors.h"
#include "link/port_failure.h"

namespace kv {

RoutedComm::RoutedComm(const PortMap& ports, Opener opener)
    : ports_(ports), opener_(std::move(opener)) {}

void RoutedComm::SetSettings(std::string_view settings) {
  // The device goes first: if it refuses the text and throws, the stored settings stay as they
  // were.
  if (device_) {
    device_->SetSettings(settings);
  }
  settings_ = std::string(settings);
}

void RoutedComm::SetCommPort(int port) {
  // A device that closed itself after a failure no longer holds the port.
  if (IsOpen() && port != port_) {
    throw PortError("Port ist bereits geöffnet");
  }
  port_ = port;
}

bool RoutedComm::IsOpen() const {
  return device_ && device_->IsOpen();
}

void RoutedComm::Open() {
  if (IsOpen()) {
    throw PortError("Port ist bereits geöffnet");
  }
  // Still set only when the device closed itself after a failure; such a control is not reused.
  device_.reset();
  if (port_ <= 0) {
    throw PortError("Ungültige Portnummer");
  }
  const std::string name = ports_.DeviceFor(port_);
  try {
    std::unique_ptr<CommControl> device;
    if (spare_ && spare_name_ == name) {
      // Taken out of the spare slot, so a failure below destroys it and the next Open makes a new
      // one.
      device = std::move(spare_);
    } else {
      spare_.reset();
      device = opener_(name);
    }
    if (!device) {
      throw PortOpenError(name, PortFailureText(PortFailure::kNotFound));
    }
    device->SetSettings(settings_);
    device->SetCommPort(port_);
    device->SetDtr(dtr_);
    device->Open();
    device_ = std::move(device);
    device_name_ = name;
  } catch (const PortError& error) {
    if (open_failed_) {
      const auto* named = dynamic_cast<const PortOpenError*>(&error);
      open_failed_(name, named != nullptr ? named->reason() : error.what());
    }
    throw;
  }
}

void RoutedComm::Close() {
  if (device_) {
    // Moved out first, so a Close that throws still leaves no device here.
    auto device = std::move(device_);
    device->Close();
    if (device->Reopenable() && !device->IsOpen()) {
      spare_ = std::move(device);
      spare_name_ = device_name_;
    }
  }
}

CommControl& RoutedComm::OpenDevice() {
  if (!IsOpen()) {
    throw PortError("Port ist nicht geöffnet");
  }
  return *device_;
}

void RoutedComm::Write(std::string_view bytes) {
  OpenDevice().Write(bytes);
}

Bytes RoutedComm::ReadAll() {
  return OpenDevice().ReadAll();
}

void RoutedComm::SetDtr(bool on) {
  dtr_ = on;
  if (device_) {
    device_->SetDtr(on);
  }
}

std::optional<double> RoutedComm::NextArrival() const {
  return IsOpen() ? device_->NextArrival() : std::nullopt;
}

}  // namespace kv
