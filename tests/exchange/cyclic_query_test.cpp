// The cyclic collective query against the simulated device, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "exchange/datenaustausch.h"
#include "exchange_rig.h"
#include "link/traffic_log.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/temp_dir.h"
#include "support/window_rig.h"

namespace kv {
namespace {

const char kTable[] =
    "/S/\"V1\"\r\n/A/\"Nord\"/Z/\"123\"\r\n"
    "/N/\"00004711\"/D/\" 0100\"/M/\"-0050\"/T/\"Tank\"\r\n/B/ x\r\n/E/\r\n";

using CycleRig = test::WindowRig<Datenaustausch>;

// The window on the device's line; settings as KV.CFG leaves them for 9600,O.
CycleRig::Maker OnDevice(SimConfig config = {}) {
  return [config](CycleRig& r) mutable {
    config.line = LineSettings{9600, 'O', 7, 1};
    CommControl& due = r.Port("sim:KV3", std::move(config));
    return std::make_unique<Datenaustausch>(due, r.settings, r.clock, r.ui, r.chooser);
  };
}

int Queries(CycleRig& rig) {
  int n = 0;
  for (const Bytes& unit : rig.device().units()) {
    n += unit == "P" ? 1 : 0;
  }
  return n;
}

bool OnlyAbortUsable(const Datenaustausch& w) {
  for (const Button* b : {&w.Zeitabruf, &w.Sammelabruf, &w.Verlassen, &w.Abruf_Y,
                          &w.Zyklischer_Abruf, &w.Einzelabruf}) {
    if (b->enabled) {
      return false;
    }
  }
  return w.Abbruch.enabled && w.duemstwal.enabled;
}

bool Idle(const Datenaustausch& w) {
  return w.Sammelabruf.enabled && w.Verlassen.enabled && w.Zyklischer_Abruf.enabled &&
         !w.Abbruch.enabled && !w.Busy();
}

TEST(CyclicQuery, AbortDuringThePauseEndsAtOnce) {
  CycleRig rig(OnDevice());
  int shown = 0;
  double shown_at = 0.0;
  rig.window.ValuesShown = [&] {
    ++shown;
    shown_at = rig.clock.Now();
    EXPECT_TRUE(OnlyAbortUsable(rig.window));
  };
  double aborted_at = -1.0;
  rig.ui.on_yield = [&] {
    if (shown == 2 && aborted_at < 0.0 && rig.clock.Now() > shown_at + 4.0) {
      aborted_at = rig.clock.Now();
      rig.window.AbbruchClick();
    }
  };
  rig.window.Zyklischer_AbrufClick();
  EXPECT_EQ(Queries(rig), 2);
  EXPECT_EQ(shown, 2);
  ASSERT_GT(aborted_at, 0.0);
  // The pause ended at the abort, not at its ten seconds.
  EXPECT_LT(rig.clock.Now() - aborted_at, 0.01);
  EXPECT_TRUE(Idle(rig.window));
  EXPECT_TRUE(rig.window.AKZ.has_focus);
  EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kAnswered);
  EXPECT_TRUE(rig.ui.messages.empty());
  // The second pass waited the whole pause after the first display.
  EXPECT_FALSE(rig.window.mewanz.text.empty());
}

TEST(CyclicQuery, AbortDuringAnExchangeTakesEffectWhenItReturns) {
  SimConfig config;
  config.faults.push_back({SimFaultKind::kNotYet, {2}, "", 4});  // the first "P" is slow
  CycleRig rig(OnDevice(config));
  bool pressed = false;
  rig.ui.on_yield = [&] {
    if (!pressed && rig.window.datanz.text.find("PC <- KV  N") != std::string::npos) {
      pressed = true;
      rig.window.AbbruchClick();
    }
  };
  int shown = 0;
  rig.window.ValuesShown = [&] { ++shown; };
  rig.window.Zyklischer_AbrufClick();
  ASSERT_TRUE(pressed);
  // The exchange ran to its end and was shown; no pause and no second query followed.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Queries(rig), 1);
  EXPECT_NE(rig.window.datanz.text.find("PC -> KV  A"), std::string::npos);
  EXPECT_FALSE(rig.window.mewanz.text.empty());
  EXPECT_LT(rig.clock.Now(), 5.0);
  EXPECT_TRUE(Idle(rig.window));
}

TEST(CyclicQuery, FailedExchangeShowsItsMessageAndTheCycleGoesOn) {
  SimConfig config;
  config.faults.push_back({SimFaultKind::kSilent, {1, 2, 3}, "", 0});  // three calls unanswered
  CycleRig rig(OnDevice(config));
  int shown = 0;
  rig.window.ValuesShown = [&] {
    if (++shown == 2) {
      rig.window.AbbruchClick();
    }
  };
  rig.window.Zyklischer_AbrufClick();
  EXPECT_EQ(rig.ui.messages,
            std::vector<std::string>{"Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!"});
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Queries(rig), 1);  // the failed pass never got to its request
  EXPECT_FALSE(rig.window.mewanz.text.empty());
  EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kFailed);
  EXPECT_TRUE(Idle(rig.window));
}

TEST(CyclicQuery, CloseBoxDoesNothingWhileTheCycleRuns) {
  CycleRig rig(OnDevice());
  int shown = 0;
  rig.window.ValuesShown = [&] { ++shown; };
  rig.ui.on_yield = [&] {
    rig.window.CloseBox();
    EXPECT_FALSE(rig.window.CloseRequested());
    if (shown == 3) {
      rig.window.AbbruchClick();
    }
  };
  rig.window.Zyklischer_AbrufClick();
  EXPECT_EQ(Queries(rig), 3);
  EXPECT_FALSE(rig.window.CloseRequested());
  // Once the cycle has ended the close box closes again.
  rig.ui.on_yield = nullptr;
  rig.window.CloseBox();
  EXPECT_TRUE(rig.window.CloseRequested());
}

TEST(CyclicQuery, TableChosenDuringTheCycleLeavesAbortTheOneButton) {
  test::TempDir dir;
  dir.Write("nord.mes", kTable);
  CycleRig rig(OnDevice());
  rig.chooser.answer = dir.File("nord.mes");
  int shown = 0;
  rig.window.ValuesShown = [&] { ++shown; };
  bool loaded = false;
  rig.ui.on_yield = [&] {
    if (shown == 1 && !loaded) {
      loaded = true;
      rig.window.duemstwalClick();
      EXPECT_TRUE(OnlyAbortUsable(rig.window));
    }
    if (shown == 2) {
      rig.window.AbbruchClick();
    }
  };
  rig.window.Zyklischer_AbrufClick();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(rig.window.PointNames, "00004711Tank ");
  // The next pass shows the designation.
  EXPECT_EQ(rig.window.mewanz.text.substr(0, 23), "   Tank : 0017   12.35 ");
  EXPECT_TRUE(Idle(rig.window));
}

TEST(CyclicQuery, EveryQueryOfTheWindowAgainstTheDevice) {
  CycleRig rig(OnDevice());
  rig.window.MST.text = "00004711";
  rig.window.EinzelabrufClick();
  EXPECT_EQ(rig.window.mewanz.text, "00004711: 0017   12.34 |00004711: 0003    1.08 |");
  rig.window.Par.text = "0003";
  rig.window.Abruf_YClick();
  EXPECT_EQ(rig.window.mewanz.text, "00004711: 0003    1.07 |");
  rig.window.SammelabrufClick();
  EXPECT_EQ(rig.window.mewanz.text.size(), 6u * 23 + 4 + 2 * 2);
  rig.window.ZeitabrufClick();
  EXPECT_NE(rig.window.datanz.text.find("PC -> KV  T\r\nPC <- KV  T"), std::string::npos);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kAnswered);
}

// Ten thousand passes of the cyclic query in virtual time: every pass is shown, the traffic box
// holds one pass at a time (within the bound a view can show), what the window keeps does not
// grow, no box comes and no file is written.
TEST(CyclicQuery, TenThousandPassesKeepTheWindowBounded) {
  constexpr int kPasses = 10000;
  CycleRig rig(OnDevice());
  int shown = 0;
  std::size_t longest_traffic = 0;
  std::size_t longest_values = 0;
  std::size_t values_after_first = 0;
  rig.window.ValuesShown = [&] {
    ++shown;
    longest_traffic = std::max(longest_traffic, rig.window.datanz.text.size());
    longest_values = std::max(longest_values, rig.window.mewanz.text.size());
    if (shown == 1) {
      values_after_first = rig.window.mewanz.text.size();
    }
  };
  rig.ui.on_yield = [&] {
    if (shown >= kPasses && rig.window.Abbruch.enabled) {
      rig.window.AbbruchClick();
    }
  };
  const double start = rig.clock.Now();
  rig.window.Zyklischer_AbrufClick();
  EXPECT_EQ(shown, kPasses);
  // Each pass is the call, the request and the acknowledgement (the device's unit log keeps only
  // its last few thousand, so they are counted by its steps).
  EXPECT_EQ(rig.device().steps(), 3 * kPasses);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_LE(longest_traffic, kTrafficLogLimit);
  EXPECT_EQ(longest_values, values_after_first);
  EXPECT_TRUE(Idle(rig.window));
  EXPECT_FALSE(rig.device().attached());
  EXPECT_TRUE(std::filesystem::is_empty(rig.dir.path()));
  std::printf(
      "cyclic query: %d passes in %.0f s of virtual time, traffic box at most %zu bytes "
      "(bound %zu), values %zu bytes\n",
      shown, rig.clock.Now() - start, longest_traffic, kTrafficLogLimit, longest_values);
}

}  // namespace
}  // namespace kv
