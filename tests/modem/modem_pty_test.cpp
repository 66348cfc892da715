// End to end: the modem window through the real Qt serial port against kelvane-sim's modem on a
// pseudo-terminal, in real time.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "link/qt_comm_control.h"
#include "modem/modem.h"
#include "modem/modem_texts.h"
#include "support/qt_app.h"
#include "support/sim_program.h"
#include "support/waiting_ui.h"

namespace kv {
namespace {

TEST(ModemOnPty, SendsTheClockMessageAndReportsThatThePtyHasNoDtr) {
  test::QtApp();
  test::SimProgram sim({"MODEM"});
  const std::string path = sim.TerminalPath();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "kelvane-sim printed: " << path;

  QtCommControl due(path);
  SteadyClock clock;
  test::WaitingUi ui;
  Settings settings;  // 9600, odd parity, as the modem listens
  Modem modem(due, settings, clock, ui);
  ui.ShowModal(modem);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
  ASSERT_TRUE(due.IsOpen());

  modem.TAKZ.text = "012";
  modem.TDAT.text = "181226";
  modem.TUHR.text = "0930";
  EXPECT_TRUE(modem.SendClock());
  EXPECT_TRUE(ui.messages.empty());

  modem.datanz.text = "before";
  EXPECT_FALSE(modem.DtrPulse());
  EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(modem_texts::kDtrRefused)});
  EXPECT_EQ(modem.datanz.text, "");
  EXPECT_TRUE(due.IsOpen());

  // The window is still usable: the modem takes a value message, and nothing the pulse did went
  // onto the line before it.
  ui.messages.clear();
  modem.TMST.text = "00001234";
  modem.TPAR.text = "0017";
  modem.TBEW.text = "";
  modem.TMEW.text = "12.5";
  EXPECT_TRUE(modem.SendValue());
  EXPECT_TRUE(ui.messages.empty());
  modem.Command1Click();
  EXPECT_FALSE(due.IsOpen());
}

}  // namespace
}  // namespace kv

#endif
