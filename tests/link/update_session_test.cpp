#include "link/update_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "link/device_model.h"
#include "link/verbindungstest.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using Marks = std::vector<SessionMark>;
using Strings = std::vector<std::string>;

TEST(DeviceModel, IsReadFromTheIdentitysFirstCharacters) {
  const struct {
    const char* ident;
    DeviceModel model;
  } cases[] = {
      {"KV 1 0123456789ABCDEF", DeviceModel::kKv1},
      {"KV 2 0123456789ABCDEF", DeviceModel::kKv2},
      {"KV 3", DeviceModel::kKv3},
      {"KV 30123", DeviceModel::kKv3},  // four characters name the type, whatever follows
      {"KV 4 0123456789ABCDEF", DeviceModel::kOtherKv},
      {"KV X", DeviceModel::kOtherKv},
      {"KV ", DeviceModel::kOtherKv},
      {"KV", DeviceModel::kNone},
      {"?", DeviceModel::kNone},
      {"", DeviceModel::kNone},
      {"kv 2", DeviceModel::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelOf(c.ident), c.model) << c.ident;
    EXPECT_EQ(IsKelvane(ModelOf(c.ident)), c.model != DeviceModel::kNone) << c.ident;
  }
  EXPECT_EQ(DeviceTypeOf("KV 2 0123"), "KV 2");
  EXPECT_EQ(DeviceTypeOf("?"), "?");
}

// The session against a simulated device in virtual time; the connection test has its own port
// to the same device.
struct SessionBench {
  explicit SessionBench(const std::string& name) : device(MakeDevice(name)) {
    settings.BaudRate = "9600";
    settings.Parity = "E";
  }
  static std::unique_ptr<SimDevice> MakeDevice(const std::string& name) {
    std::string error;
    auto config = ParseSimName(name, true, &error);
    EXPECT_TRUE(config) << error;
    return std::make_unique<SimDevice>(config ? *config : SimConfig{});
  }
  UpdateLineReached Reach(const UpdateSessionPlan& plan) {
    UpdateSession session{link, settings, ui, verbindungstest,
                          [this](SessionMark mark) { marks.push_back(mark); }};
    return ReachUpdateLine(session, plan);
  }

  std::unique_ptr<SimDevice> device;
  test::FakeClock clock;
  test::RecordingUi ui{clock};
  Settings settings;
  SimPort duep{*device, clock};
  SimPort test_port{*device, clock};
  Verbindungstest verbindungstest{test_port, settings, clock, ui};
  UpdateLink link{duep, settings, clock, ui};
  Marks marks;
};

constexpr UpdateSessionPlan kTables{UpdateLineProbe::kFirst, PortOnceReached::kAsLeft,
                                    std::nullopt};
constexpr UpdateSessionPlan kKv2{UpdateLineProbe::kFirst, PortOnceReached::kEnsureOpen,
                                 DeviceModel::kKv2};
constexpr UpdateSessionPlan kKv3{UpdateLineProbe::kNone, PortOnceReached::kEnsureOpen,
                                 DeviceModel::kKv3};

const Marks kProbeOnly{SessionMark::kProbeLineOpen};
const Marks kProbeAndSwitch{SessionMark::kProbeLineOpen, SessionMark::kUpdateLineOpen,
                            SessionMark::kAnswerTaken};
const Marks kSwitchOnly{SessionMark::kUpdateLineOpen, SessionMark::kAnswerTaken};

// Every way the session ends, with the marks it gave, whether the connection test ran and
// whether the port is left open. The probe is garbage to a device on its dialogue line and no
// step of it: the connection test is steps 1-4, the request 5 and 6.
TEST(UpdateSession, EndsAsThePlanAndTheDeviceSay) {
  const struct {
    const char* device;
    const UpdateSessionPlan& plan;
    SessionEnd end;
    ReachedBy by;
    DeviceModel model;
    Marks marks;
    bool tested;
    bool open;
  } cases[] = {
      {"sim:KV2?mode=update", kTables, SessionEnd::kReached, ReachedBy::kProbe, DeviceModel::kNone,
       kProbeOnly, false, true},
      {"sim:KV2?mode=update", kKv2, SessionEnd::kReached, ReachedBy::kProbe, DeviceModel::kNone,
       kProbeOnly, false, true},
      {"sim:KV2", kTables, SessionEnd::kReached, ReachedBy::kSwitchOver, DeviceModel::kKv2,
       kProbeAndSwitch, true, true},
      {"sim:KV3", kTables, SessionEnd::kReached, ReachedBy::kSwitchOver, DeviceModel::kKv3,
       kProbeAndSwitch, true, true},
      {"sim:KV2", kKv2, SessionEnd::kReached, ReachedBy::kSwitchOver, DeviceModel::kKv2,
       kProbeAndSwitch, true, true},
      {"sim:KV3", kKv3, SessionEnd::kReached, ReachedBy::kSwitchOver, DeviceModel::kKv3,
       kSwitchOnly, true, true},
      // A device already on the update line is not asked when the plan has no probe.
      {"sim:KV3?mode=update",
       kKv3,
       SessionEnd::kNotConnected,
       ReachedBy::kSwitchOver,
       DeviceModel::kNone,
       {},
       true,
       false},
      {"sim:KV2?silent=*", kKv2, SessionEnd::kNotConnected, ReachedBy::kSwitchOver,
       DeviceModel::kNone, kProbeOnly, true, false},
      {"sim:KV1", kKv2, SessionEnd::kModelRefused, ReachedBy::kSwitchOver, DeviceModel::kKv1,
       kProbeOnly, true, false},
      {"sim:KV2",
       kKv3,
       SessionEnd::kModelRefused,
       ReachedBy::kSwitchOver,
       DeviceModel::kKv2,
       {},
       true,
       false},
      {"sim:KV2?ident=none", kTables, SessionEnd::kModelRefused, ReachedBy::kSwitchOver,
       DeviceModel::kNone, kProbeOnly, true, false},
      // Without an acknowledgement the port stays open for the procedure's messages.
      {"sim:KV2?silent=6", kTables, SessionEnd::kNoAcknowledge, ReachedBy::kSwitchOver,
       DeviceModel::kKv2, kProbeAndSwitch, true, true},
      {"sim:KV3?silent=6", kKv3, SessionEnd::kNoAcknowledge, ReachedBy::kSwitchOver,
       DeviceModel::kKv3, kSwitchOnly, true, true},
  };
  for (const auto& c : cases) {
    SessionBench b(c.device);
    const UpdateLineReached line = b.Reach(c.plan);
    EXPECT_EQ(line.end, c.end) << c.device;
    EXPECT_EQ(line.reached(), c.end == SessionEnd::kReached) << c.device;
    if (line.reached()) {
      EXPECT_EQ(line.by, c.by) << c.device;
    }
    EXPECT_EQ(line.model, c.model) << c.device;
    EXPECT_EQ(b.marks, c.marks) << c.device;
    EXPECT_EQ(b.ui.shown.size(), c.tested ? 1u : 0u) << c.device;
    EXPECT_EQ(b.duep.IsOpen(), c.open) << c.device;
    EXPECT_TRUE(b.ui.messages.empty()) << c.device;
  }
}

// After a yes to the probe the KV II plan closes and opens again at once; the table plan keeps
// the port as the probe left it.
TEST(UpdateSession, PortOnceReached) {
  for (const auto* plan : {&kTables, &kKv2}) {
    test::FakeClock clock;
    test::RecordingUi ui(clock);
    Settings settings;
    test::FakeComm duep(clock);
    test::FakeComm test_port(clock);
    Verbindungstest verbindungstest(test_port, settings, clock, ui);
    UpdateLink link(duep, settings, clock, ui);
    duep.peer = [](test::FakeComm& comm, const std::string& written) {
      if (written == "S" || written[0] == 'V') {
        comm.Deliver("A");
      }
    };
    UpdateSession session{link, settings, ui, verbindungstest, {}};
    EXPECT_TRUE(ReachUpdateLine(session, *plan).reached());
    EXPECT_TRUE(duep.IsOpen());
    Strings opens_and_closes;
    for (const auto& e : duep.events) {
      if (e.what == "open" || e.what == "close") {
        opens_and_closes.push_back(e.what);
      }
    }
    const Strings expected = plan == &kKv2 ? Strings{"open", "close", "open"} : Strings{"open"};
    EXPECT_EQ(opens_and_closes, expected);
  }
}

// A failing port operation gives the port up and says whether the switch-over had begun: the
// probe's opening fails, or the opening for the request after the test found the device.
TEST(UpdateSession, PortFailuresTellTheStage) {
  for (const bool after_test : {false, true}) {
    test::FakeClock clock;
    test::RecordingUi ui(clock);
    Settings settings;
    test::FakeComm duep(clock);
    SimDevice device(*ParseSimName("sim:KV2"));
    SimPort test_port(device, clock);
    Verbindungstest verbindungstest(test_port, settings, clock, ui);
    UpdateLink link(duep, settings, clock, ui);
    duep.open_failures = after_test ? 0 : 1;
    if (after_test) {
      duep.peer = [](test::FakeComm& comm, const std::string& written) {
        if (written == "S") {
          comm.Deliver("N");
        }
        if (written == "N") {
          comm.open_failures = 1;
        }
      };
    }
    UpdateSession session{link, settings, ui, verbindungstest, {}};
    const UpdateLineReached line = ReachUpdateLine(session, kKv2);
    EXPECT_EQ(line.end, SessionEnd::kPortFailure) << after_test;
    EXPECT_EQ(line.switch_requested, after_test);
    EXPECT_FALSE(duep.IsOpen());
    EXPECT_TRUE(ui.messages.empty());
  }
}

}  // namespace
}  // namespace kv
