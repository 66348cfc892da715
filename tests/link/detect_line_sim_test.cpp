// The connection test against the simulated Kelvane in virtual time.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "link/connection_test.h"
#include "link/recording_comm.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using test::FakeClock;
using test::RecordingComm;
using test::RecordingUi;
using Strings = std::vector<std::string>;

std::string Settings71(std::string_view baud, std::string_view parity) {
  return std::string(baud) + "," + std::string(parity) + ",7,1";
}

SimConfig DeviceOn(int baud, char parity) {
  SimConfig config;
  config.line = LineSettings{baud, parity, 7, 1};
  return config;
}

// The PC with its port control on one simulated device.
struct Bench {
  explicit Bench(SimConfig config) : device(std::move(config)) {}

  // Notes each announced pair in the format of the recorded openings, so that the two lists can be
  // compared directly.
  bool Detect() {
    return test.DetectLine([this](std::string_view baud, std::string_view parity) {
      shown.push_back(Settings71(baud, parity));
    });
  }

  // The order of the members matters: the port is built on the device and the clock, the recorder
  // on the port, and the connection test on the recorder.
  FakeClock clock;
  SimDevice device;
  SimPort sim_port{device, clock};
  RecordingComm comm{sim_port};
  RecordingUi ui{clock};
  Settings settings;
  ConnectionTest test{comm, settings, clock, ui};
  Strings shown;  // the pairs the window was told to show
};

// Eight pairs in the list and nine configured lines make 72 searches. Each gets a new bench, since
// a search changes the record and the device keeps the units it heard.
TEST(DetectLineOnSimulatedDevice, EveryDeviceLineFromEveryConfiguredLine) {
  struct Configured {
    std::string baud, parity;
  };
  std::vector<Configured> configured;
  for (const LinePair& pair : kSearchList) {
    configured.push_back({std::string(pair.baud), std::string(pair.parity)});
  }
  configured.push_back({"1200", "N"});  // normalised to 9600 E

  for (const LinePair& device_pair : kSearchList) {
    for (const Configured& c : configured) {
      const std::string device_line = Settings71(device_pair.baud, device_pair.parity);
      SCOPED_TRACE("device " + device_line + ", configured " + c.baud + "," + c.parity);
      Bench bench(DeviceOn(std::stoi(std::string(device_pair.baud)), device_pair.parity[0]));
      bench.settings.BaudRate = c.baud;
      bench.settings.Parity = c.parity;

      // A failed search ends the whole test here, because the expectations below assume that the
      // device was found.
      ASSERT_TRUE(bench.Detect());

      // The order DetectLine gives: the configured pair, then the list up to the device's.
      const std::string first = c.baud == "1200" ? "9600,E,7,1" : Settings71(c.baud, c.parity);
      Strings probes = {first};
      // A device on the configured line is found with one opening. Otherwise the list runs from
      // its start and may repeat the configured pair: configured 2400 E with the device on 4800 E
      // gives 2400 E, 2400 E, 2400 O, 4800 E.
      if (first != device_line) {
        for (const LinePair& pair : kSearchList) {
          probes.push_back(Settings71(pair.baud, pair.parity));
          if (probes.back() == device_line) {
            break;
          }
        }
      }
      EXPECT_EQ(bench.comm.openings, probes);
      EXPECT_EQ(bench.shown, probes);
      // Only the probe units: a call per pair, the identity request and its close at the last.
      Strings writes(probes.size(), "S");
      // Four openings, for example, give S, S, S, S, K, A, N.
      writes.insert(writes.end(), {"K", "A", "N"});
      EXPECT_EQ(bench.comm.writes, writes);
      EXPECT_EQ(Settings71(bench.settings.BaudRate, bench.settings.Parity), device_line);
      EXPECT_TRUE(bench.settings.Connected);
      EXPECT_EQ(bench.settings.DeviceIdent, bench.device.config().Identity());
      EXPECT_TRUE(bench.ui.messages.empty());
      EXPECT_FALSE(bench.comm.IsOpen());
    }
  }
}

TEST(DetectLineOnSimulatedDevice, DeviceAt4800EvenConfigured9600Odd) {
  Bench bench(DeviceOn(4800, 'E'));
  bench.settings.BaudRate = "9600";
  bench.settings.Parity = "O";
  ASSERT_TRUE(bench.Detect());
  EXPECT_EQ(bench.comm.openings, (Strings{"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1"}));
  EXPECT_EQ(bench.settings.BaudRate, "4800");
  EXPECT_EQ(bench.settings.Parity, "E");
  EXPECT_EQ(bench.settings.DeviceIdent.substr(0, 5), "KV 3 ");
  EXPECT_EQ(bench.settings.DeviceIdent.size(), 21u);
  // The device heard only what was sent on its own line.
  EXPECT_EQ(bench.device.units(), (Strings{"S", "K", "A", "N"}));
}

// The identity is a model text of 5 characters followed by the level. A level of 16 characters
// makes 21 and fits; a longer one keeps its first 16. A device without identity still counts as
// found and gets "?".
TEST(DetectLineOnSimulatedDevice, Identities) {
  struct Case {
    const char* name;
    SimModel model;
    bool has_identity;
    std::optional<Bytes> level;
    std::string ident;
  };
  const Case cases[] = {
      {"KV 1", SimModel::kKv1, true, Bytes("0123456789ABCDEF"), "KV 1 0123456789ABCDEF"},
      {"KV 2", SimModel::kKv2, true, Bytes("V2.10 01.02.2003"), "KV 2 V2.10 01.02.2003"},
      {"30 characters", SimModel::kKv3, true, Bytes("0123456789ABCDEFGHIJKLMN"),
       "KV 3 0123456789ABCDEF"},
      {"no identity", SimModel::kKv3, false, std::nullopt, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config = DeviceOn(9600, 'O');
    config.model = c.model;
    config.has_identity = c.has_identity;
    config.software_level = c.level;
    Bench bench(config);
    ASSERT_TRUE(bench.Detect());
    EXPECT_EQ(bench.settings.DeviceIdent, c.ident);
    // The record is left at its defaults, 9600 O, where this device listens, so the first opening
    // already succeeds.
    EXPECT_EQ(bench.comm.openings.size(), 1u);
  }
}

// The fault strikes on the first visit to 9600 O. The search goes on through the list and meets
// that pair again as the seventh opening, where the device answers. A failed opening inside the
// list costs one message and its pair, unlike one at the configured pair, which ends the call.
TEST(DetectLineOnSimulatedDevice, FaultsCostOnlyThePairWhereTheyHappen) {
  struct Case {
    const char* name;
    std::string name_options;  // sim name options; the device listens on 9600 O
    Strings probes;
    std::size_t messages;
  };
  const Strings whole_search = {"9600,O,7,1", "2400,E,7,1", "2400,O,7,1", "4800,E,7,1",
                                "4800,O,7,1", "9600,E,7,1", "9600,O,7,1"};
  const Case cases[] = {
      {"silent at the first call", "&silent=1", whole_search, 0},
      {"A together with more", "&extra=1:K", whole_search, 0},
      {"garbage for the identity", "&garbage=2", whole_search, 0},
      {"line dropped at the identity request", "&drop=2", whole_search, 0},
      {"openings 3 and 4 fail", "&silent=1&openfail=3,4", whole_search, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto config = ParseSimName("sim:KV3?line=9600O" + c.name_options, true, &error);
    ASSERT_TRUE(config) << error;
    Bench bench(*config);
    bench.settings.BaudRate = "9600";
    bench.settings.Parity = "O";
    ASSERT_TRUE(bench.Detect());
    // Openings 3 and 4 are recorded even when they fail, so the sequence is the same in all five
    // cases.
    EXPECT_EQ(bench.comm.openings, c.probes);
    EXPECT_EQ(bench.ui.messages, Strings(c.messages, "COM1: lässt sich nicht öffnen!"));
    EXPECT_EQ(bench.settings.DeviceIdent, bench.device.config().Identity());
    EXPECT_FALSE(bench.comm.IsOpen());
  }
}

TEST(DetectLineOnSimulatedDevice, AnIdentityAfterAnNIsTakenAsItCame) {
  // "N" first, the identity half a second later: 23 characters in the second, so the first 21
  // become the identity, the "N" included.
  std::string error;
  const auto config = ParseSimName("sim:KV3?wait=2:1", true, &error);
  ASSERT_TRUE(config) << error;
  Bench bench(*config);
  bench.settings.Parity = "E";
  ASSERT_TRUE(bench.Detect());
  EXPECT_EQ(bench.comm.openings.size(), 1u);
  // The "N" takes one of the 21 places, so the last character of the device's identity is lost.
  EXPECT_EQ(bench.settings.DeviceIdent, "N" + bench.device.config().Identity().substr(0, 20));
}

TEST(DetectLineOnSimulatedDevice, BusyPortOneMessageNoSearch) {
  std::string error;
  // The star makes every opening fail, so a search that went on would show nine openings and nine
  // messages.
  const auto config = ParseSimName("sim:KV3?openfail=*", true, &error);
  ASSERT_TRUE(config) << error;
  Bench bench(*config);
  bench.settings.ComPort = "4";
  EXPECT_FALSE(bench.Detect());
  EXPECT_EQ(bench.ui.messages, Strings{"COM4: lässt sich nicht öffnen!"});
  EXPECT_EQ(bench.comm.openings.size(), 1u);
  EXPECT_TRUE(bench.comm.writes.empty());
  EXPECT_FALSE(bench.settings.Connected);
}

TEST(DetectLineOnSimulatedDevice, SilentDeviceNinePairsAndNothingFound) {
  std::string error;
  const auto config = ParseSimName("sim:KV3?silent=*", true, &error);
  ASSERT_TRUE(config) << error;
  Bench bench(*config);
  EXPECT_FALSE(bench.Detect());
  EXPECT_EQ(bench.comm.openings.size(), 9u);
  EXPECT_EQ(bench.comm.writes, Strings(9, "S"));
  EXPECT_EQ(bench.settings.DeviceIdent, "");
  // Nine waits of half a second; the upper bound leaves 0.1 s for the steps between them.
  EXPECT_GE(bench.clock.Now(), 4.5);
  EXPECT_LT(bench.clock.Now(), 4.6);
  EXPECT_TRUE(bench.ui.messages.empty());
}

}  // namespace
}  // namespace kv
