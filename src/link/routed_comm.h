#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/comm_control.h"
#include "link/port_map.h"

namespace kv {

// Opens a port number through the port map: at each Open the device name is looked up and the
// opener makes the control for it (the Qt serial port, or the simulated device for "sim:" names).
// A control that can be opened again is kept when it closes and serves the next opening of the
// same device name; any other name gets a new control. Settings and DTR are kept here so they
// survive between openings like a control's properties.
class RoutedComm final : public CommControl {
 public:
  using Opener = std::function<std::unique_ptr<CommControl>(const std::string& device)>;
  RoutedComm(const PortMap& ports, Opener opener);

  void SetSettings(std::string_view settings) override;
  void SetCommPort(int port) override;
  bool IsOpen() const override;
  void Open() override;
  void Close() override;
  void Write(std::string_view bytes) override;
  Bytes ReadAll() override;
  void SetDtr(bool on) override;
  std::optional<double> NextArrival() const override;

  // Told the device name and the reason whenever an opening fails, before the failure is
  // thrown on (kvtool names them below the window's message, which names only the COM port).
  using OpenFailed = std::function<void(const std::string& device, const std::string& reason)>;
  void OnOpenFailure(OpenFailed observer) { open_failed_ = std::move(observer); }

 private:
  CommControl& OpenDevice();

  const PortMap& ports_;
  Opener opener_;
  std::string settings_ = "9600,n,8,1";
  int port_ = 1;
  bool dtr_ = false;
  std::unique_ptr<CommControl> device_;
  std::string device_name_;
  // A closed control that may be opened again, for the device it was made for.
  std::unique_ptr<CommControl> spare_;
  std::string spare_name_;
  OpenFailed open_failed_;
};

}  // namespace kv
