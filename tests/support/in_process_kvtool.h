#pragma once
// kvtool run in the test's own process, in virtual time, against simulated devices of its own.
//
//   test::InProcessKvtool kvtool;
//   kvtool.dir.Write("KV.CFG", "\\C\\2\r\n");            // KV.CFG and KVPORTS.CFG live here
//   const test::KvtoolResult r = kvtool.Run({"probe", "--port", "sim:KV3?line=4800O"});
//   EXPECT_EQ(r.status, 0);                             // r.out, r.err, r.seconds as well
//   EXPECT_EQ(r.kv_cfg, "\\C\\2\r\n...");                // KV.CFG after the run, if any
//
// Every "sim:" name opens a device of this runner (kvtool.devices); a device is made at its first
// opening and keeps its state until the next Run, so a test can look at it afterwards. Other
// device names cannot be opened, unless the test sets `opener`. Waits sleep on a FakeClock, so the
// 30 s of a time-out cost no real time; `seconds` is the virtual time the run took. kvtool.dir
// is the run's working folder: a command that opens its files through Tool::Path takes relative
// names there, as the binary takes them in its working directory; absolute paths
// (kvtool.dir.File("x.mes")) work for every command. Link the test program with kv_kvtool.

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kvtool/tool.h"
#include "sim/sim_config.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace kv::test {

struct KvtoolResult {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0.0;               // virtual time from start to end
  std::optional<std::string> kv_cfg;  // KV.CFG after the run; nullopt when there is none
};

class InProcessKvtool {
 public:
  // Runs the command line (without the program's name). stdin_text is what a person would type;
  // interactive says whether stdin counts as a terminal.
  KvtoolResult Run(const std::vector<std::string>& args, const std::string& stdin_text = "",
                   bool interactive = false) {
    devices.Clear();
    opened.clear();
    std::istringstream in(stdin_text);
    std::ostringstream out;
    std::ostringstream err;
    ToolEnvironment env{clock,
                        pump,
                        [this](const std::string& device) { return Open(device); },
                        dir.path().string(),
                        in,
                        out,
                        err,
                        interactive};
    env.err_terminal = err_terminal;
    env.system_ports = [this] { return system_ports; };
    env.device_exists = device_exists;
    const double start = clock.Now();
    KvtoolResult result;
    result.status = RunTool(args, env);
    result.out = out.str();
    result.err = err.str();
    result.seconds = clock.Now() - start;
    if (dir.Exists("KV.CFG")) {
      result.kv_cfg = dir.Read("KV.CFG");
    }
    return result;
  }

  TempDir dir;
  FakeClock clock;
  FakePump pump{clock};
  SimRegistry devices;
  // Every device name the run opened, in order (one per opening of the port).
  std::vector<std::string> opened;
  // The serial ports the system has (none unless the test gives them), whether a device not
  // among them is there (the "sim:" names are), and whether stderr counts as a terminal.
  std::vector<SystemPort> system_ports;
  DevicePresence device_exists = [](const std::string& device) { return IsSimName(device); };
  bool err_terminal = false;
  // Opens the names that are not "sim:" names; by default there is no such device.
  DeviceOpener opener = [](const std::string&) { return std::unique_ptr<CommControl>(); };

 private:
  std::unique_ptr<CommControl> Open(const std::string& device) {
    opened.push_back(device);
    if (IsSimName(device)) {
      return OpenSimPort(device, clock, devices);
    }
    return opener(device);
  }
};

}  // namespace kv::test
