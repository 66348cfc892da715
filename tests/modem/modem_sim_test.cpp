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
#include "support/window_rig.h"

namespace kv {
namespace {

using test::FakeClock;
using test::Lines;
using test::RecordingUi;

// The window's own message, shown for every failed send. kEngineRefused comes before it when S
// gets no proper answer or the message gets none at all; a wrong answer to the message itself
// brings this one alone.
const char* const kNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";
const char* const kEngineRefused = "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";

using ModemRig = test::WindowRig<Modem>;

// The window on its own port to one simulated modem; settings 9600, odd parity: the modem's line.
ModemRig::Maker ModemOn(const std::string& name) {
  // The name is copied into the maker, which runs later, when the rig builds its window.
  return [name](ModemRig& r) {
    return std::make_unique<Modem>(r.Port(name), r.settings, r.clock, r.ui, r.Sleeper());
  };
}

// Takes the window through its showing by hand, without a modal loop, so the test can go on
// working with it open. ClearClose comes first so that a window closed earlier in the same rig can
// be shown again.
void Show(ModemRig& rig) {
  rig.window.ClearClose();
  rig.window.Load();
  rig.window.Activate();
}

// Fills the fields of both messages, so either send can follow. With these values the clock
// message is "*012 181226 0930" and the value message "#00001234: 0017    12.5 ", where the empty
// TBEW leaves only blanks.
void FillBoth(Modem& modem) {
  modem.TAKZ.text = "012";
  modem.TDAT.text = "181226";
  modem.TUHR.text = "0930";
  modem.TMST.text = "00001234";
  modem.TPAR.text = "0017";
  modem.TBEW.text = "";
  modem.TMEW.text = "12.5";
}

TEST(ModemWindowOnSimulatedModem, SendsBothMessagesAndShowsTheAnswers) {
  ModemRig bench(ModemOn("sim:MODEM"));
  Show(bench);
  FillBoth(bench.window);
  EXPECT_TRUE(bench.window.SendClock());
  // Each send is two exchanges: S answered by A, then the message answered by A.
  EXPECT_EQ(Lines(bench.window.datanz.text),
            (std::vector<std::string>{"PC -> Modem  S", "PC <- Modem  A",
                                      "PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  A"}));
  EXPECT_TRUE(bench.window.SendValue());
  // Four lines again, not eight: the display starts afresh with each send.
  EXPECT_EQ(
      Lines(bench.window.datanz.text),
      (std::vector<std::string>{"PC -> Modem  S", "PC <- Modem  A",
                                "PC -> Modem  #00001234: 0017    12.5 <CR>", "PC <- Modem  A"}));
  EXPECT_TRUE(bench.ui.messages.empty());
  // What the device received, with the real carriage return that the display writes as <CR>. Each
  // message has its own S before it.
  EXPECT_EQ(bench.device().units(),
            (std::vector<Bytes>{"S", "*012 181226 0930\r", "S", "#00001234: 0017    12.5 \r"}));
  // One opening for both.
  EXPECT_EQ(bench.device().openings(), 1);
  EXPECT_TRUE(bench.device().attached());
}

// The number in a device name picks the received unit it applies to: 1 is the S, 2 the clock
// message. So silent=2 still answers S with A and then leaves the message unanswered. A lone N
// from the modem only delays: the window goes on to the A and the send succeeds, while NR counts
// as a refusal.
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
    // A new rig for each case, so the device counts its units from one again.
    ModemRig bench(ModemOn(c.name));
    Show(bench);
    FillBoth(bench.window);
    // Success is expected exactly where the case lists no messages, which is so for the two wait
    // cases.
    EXPECT_EQ(bench.window.SendClock(), c.messages.empty());
    EXPECT_EQ(bench.ui.messages, c.messages);
    const auto lines = Lines(bench.window.datanz.text);
    // Stops here on a shorter display, since end() - 2 below would reach before the first line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), c.last_lines);
    EXPECT_TRUE(bench.device().attached());
    EXPECT_TRUE(bench.window.Command2.enabled && bench.window.Command3.enabled);
  }
}

TEST(ModemWindowOnSimulatedModem, DtrPulseShowsTheModemsText) {
  ModemRig bench(ModemOn("sim:MODEM"));
  Show(bench);
  FillBoth(bench.window);
  ASSERT_TRUE(bench.window.SendClock());
  // Taken after a completed send, so the count is already above zero and the comparison below
  // looks at the pulse alone.
  const int steps = bench.device().steps();
  EXPECT_TRUE(bench.window.DtrPulse());
  // Only the modem's three lines remain; those of the clock message before the pulse are gone.
  EXPECT_EQ(Lines(bench.window.datanz.text),
            (std::vector<std::string>{"PC <- Modem  RLX-Modem 2400<CR>",
                                      "PC <- Modem  Leitung frei<CR>", "PC <- Modem  BEREIT<CR>"}));
  EXPECT_TRUE(bench.ui.messages.empty());
  // Nothing went out on the line.
  EXPECT_EQ(bench.device().steps(), steps);
  // The modem still takes messages afterwards.
  EXPECT_TRUE(bench.window.SendValue());
}

TEST(ModemWindowOnSimulatedModem, VerlassenAndTheCloseBoxFreeThePortForTheNextWindow) {
  ModemRig bench(ModemOn("sim:MODEM"));
  Show(bench);
  EXPECT_TRUE(bench.device().attached());
  bench.window.Command1Click();
  EXPECT_TRUE(bench.window.CloseRequested());
  EXPECT_FALSE(bench.device().attached());

  // The same window opens its port again, so the first closing must have left both reusable.
  Show(bench);
  EXPECT_TRUE(bench.device().attached());
  bench.window.CloseBox();
  EXPECT_TRUE(bench.window.CloseRequested());
  EXPECT_FALSE(bench.device().attached());
  // A second port on the same device stands for the next window; its opening would throw if the
  // device were still taken.
  SimPort next(bench.device(), bench.clock);
  EXPECT_NO_THROW(next.Open());
}

TEST(ModemWindowOnSimulatedModem, ABusyPortIsReportedAndNothingIsOffered) {
  ModemRig bench(ModemOn("sim:MODEM"));
  // Takes the device before the window is shown, so the window's own opening has to fail.
  SimPort other(bench.device(), bench.clock);
  other.Open();
  Show(bench);
  ASSERT_EQ(bench.ui.messages.size(), 1u);
  // Compares the beginning only: rfind with position 0 finds the text nowhere but at the start.
  EXPECT_EQ(bench.ui.messages[0].rfind("COM1: lässt sich nicht öffnen!", 0), 0u);
  EXPECT_FALSE(bench.window.Command2.enabled || bench.window.Command3.enabled ||
               bench.window.Command4.enabled);
  FillBoth(bench.window);
  // Called directly, past the disabled button: the send itself must refuse too, and the step count
  // shows that nothing reached the device.
  EXPECT_FALSE(bench.window.SendClock());
  EXPECT_EQ(bench.device().steps(), 0);
  bench.window.Command1Click();
  EXPECT_TRUE(bench.window.CloseRequested());
  EXPECT_TRUE(other.IsOpen());  // the other owner keeps its port
}

}  // namespace
}  // namespace kv
