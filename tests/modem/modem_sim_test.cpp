// The modem window against the simulated modem in this process, in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/scripted_peer.h"
#include "modem/modem.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"

namespace kv {
namespace {

using test::FakeClock;
using test::Lines;
using test::RecordingUi;

const char* const kNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";
const char* const kEngineRefused = "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";

SimConfig Config(const std::string& name) {
  std::string error;
  auto config = ParseSimName(name, true, &error);
  if (!config) {
    throw std::runtime_error(name + ": " + error);
  }
  return *config;
}

// The window on its own port to one simulated modem.
struct Bench {
  explicit Bench(const std::string& name) : device(Config(name)) {}
  void Show() {
    modem.ClearClose();
    modem.Load();
    modem.Activate();
  }
  void FillBoth() {
    modem.TAKZ.text = "012";
    modem.TDAT.text = "181226";
    modem.TUHR.text = "0930";
    modem.TMST.text = "00001234";
    modem.TPAR.text = "0017";
    modem.TBEW.text = "";
    modem.TMEW.text = "12.5";
  }

  FakeClock clock;
  RecordingUi ui{clock};
  Settings settings;  // 9600, odd parity: the modem's line
  SimDevice device;
  SimPort port{device, clock};
  Modem modem{port, settings, clock, ui, [this](double seconds) { clock.Advance(seconds); }};
};

TEST(ModemWindowOnSimulatedModem, SendsBothMessagesAndShowsTheAnswers) {
  Bench bench("sim:MODEM");
  bench.Show();
  bench.FillBoth();
  EXPECT_TRUE(bench.modem.SendClock());
  EXPECT_EQ(Lines(bench.modem.datanz.text),
            (std::vector<std::string>{"PC -> Modem  S", "PC <- Modem  A",
                                      "PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  A"}));
  EXPECT_TRUE(bench.modem.SendValue());
  EXPECT_EQ(
      Lines(bench.modem.datanz.text),
      (std::vector<std::string>{"PC -> Modem  S", "PC <- Modem  A",
                                "PC -> Modem  #00001234: 0017    12.5 <CR>", "PC <- Modem  A"}));
  EXPECT_TRUE(bench.ui.messages.empty());
  EXPECT_EQ(bench.device.units(),
            (std::vector<Bytes>{"S", "*012 181226 0930\r", "S", "#00001234: 0017    12.5 \r"}));
  // One opening for both.
  EXPECT_EQ(bench.device.openings(), 1);
  EXPECT_TRUE(bench.device.attached());
}

TEST(ModemWindowOnSimulatedModem, EachFailureShowsTheEnginesMessageThenTheWindowsAndKeepsThePort) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    std::vector<std::string> last_lines;
  } const cases[] = {
      {"sim:MODEM?silent=1,2,3",
       {kEngineRefused, kNotAccepted},
       {"PC -> Modem  S", "PC -> Modem  N"}},
      {"sim:MODEM?garbage=1",
       {kEngineRefused, kNotAccepted},
       {"PC <- Modem  X?#", "PC -> Modem  N"}},
      {"sim:MODEM?silent=2",
       {kEngineRefused, kNotAccepted},
       {"PC <- Modem  A", "PC -> Modem  *012 181226 0930<CR>"}},
      {"sim:MODEM?refuse=2",
       {kNotAccepted},
       {"PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  R"}},
      {"sim:MODEM?garbage=2:NR",
       {kNotAccepted},
       {"PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  NR"}},
      {"sim:MODEM?garbage=2",
       {kNotAccepted},
       {"PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  X?#"}},
      {"sim:MODEM?wait=2:1", {}, {"PC <- Modem  N", "PC <- Modem  A"}},
      {"sim:MODEM?wait=2:3", {}, {"PC <- Modem  N", "PC <- Modem  A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench(c.name);
    bench.Show();
    bench.FillBoth();
    EXPECT_EQ(bench.modem.SendClock(), c.messages.empty());
    EXPECT_EQ(bench.ui.messages, c.messages);
    const auto lines = Lines(bench.modem.datanz.text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), c.last_lines);
    EXPECT_TRUE(bench.device.attached());
    EXPECT_TRUE(bench.modem.Command2.enabled && bench.modem.Command3.enabled);
  }
}

TEST(ModemWindowOnSimulatedModem, DtrPulseShowsTheModemsText) {
  Bench bench("sim:MODEM");
  bench.Show();
  bench.FillBoth();
  ASSERT_TRUE(bench.modem.SendClock());
  const int steps = bench.device.steps();
  EXPECT_TRUE(bench.modem.DtrPulse());
  EXPECT_EQ(Lines(bench.modem.datanz.text),
            (std::vector<std::string>{"PC <- Modem  RLX-Modem 2400<CR>",
                                      "PC <- Modem  Leitung frei<CR>", "PC <- Modem  BEREIT<CR>"}));
  EXPECT_TRUE(bench.ui.messages.empty());
  // Nothing went out on the line.
  EXPECT_EQ(bench.device.steps(), steps);
  // The modem still takes messages afterwards.
  EXPECT_TRUE(bench.modem.SendValue());
}

TEST(ModemWindowOnSimulatedModem, VerlassenAndTheCloseBoxFreeThePortForTheNextWindow) {
  Bench bench("sim:MODEM");
  bench.Show();
  EXPECT_TRUE(bench.device.attached());
  bench.modem.Command1Click();
  EXPECT_TRUE(bench.modem.CloseRequested());
  EXPECT_FALSE(bench.device.attached());

  bench.Show();
  EXPECT_TRUE(bench.device.attached());
  bench.modem.CloseBox();
  EXPECT_TRUE(bench.modem.CloseRequested());
  EXPECT_FALSE(bench.device.attached());
  SimPort next(bench.device, bench.clock);
  EXPECT_NO_THROW(next.Open());
}

TEST(ModemWindowOnSimulatedModem, ABusyPortIsReportedAndNothingIsOffered) {
  Bench bench("sim:MODEM");
  SimPort other(bench.device, bench.clock);
  other.Open();
  bench.Show();
  ASSERT_EQ(bench.ui.messages.size(), 1u);
  EXPECT_EQ(bench.ui.messages[0].rfind("COM1: lässt sich nicht öffnen!", 0), 0u);
  EXPECT_FALSE(bench.modem.Command2.enabled || bench.modem.Command3.enabled ||
               bench.modem.Command4.enabled);
  bench.FillBoth();
  EXPECT_FALSE(bench.modem.SendClock());
  EXPECT_EQ(bench.device.steps(), 0);
  bench.modem.Command1Click();
  EXPECT_TRUE(bench.modem.CloseRequested());
  EXPECT_TRUE(other.IsOpen());  // the other owner keeps its port
}

}  // namespace
}  // namespace kv
