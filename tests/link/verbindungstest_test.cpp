/*
 * Runs the connection test window against simulated devices on a fake clock and checks its labels,
 * the line pairs it tries, the settings it leaves and the messages shown. The fixture builds the
 * window with its port chain, and derived fixtures change nothing but the device string. Some
 * tests drive the window directly, others go through Start, which adds the report after the window
 * has closed. What happens during a search is sampled in ui.on_yield, since the call that shows
 * the window returns only when the search is over.
 */
#include "link/verbindungstest.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/timeouts.h"
#include "link/link_texts.h"
#include "link/port_map.h"
#include "link/routed_comm.h"
#include "shell/start.h"
#include "sim/sim_port.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/window_rig.h"

namespace kv {
namespace {

using test::FakeClock;
using test::RecordingUi;
using Strings = std::vector<std::string>;

using VerbindungstestRig = test::WindowRig<Verbindungstest>;

// The window as the program wires it: its own port control, routed through the port map to the
// simulated device named for COM1.
class VerbindungstestTest : public ::testing::Test, protected VerbindungstestRig {
 protected:
  // The default device answers at 4800 baud, even parity. The string is captured by value because
  // the maker lambda must not depend on the parameter's lifetime.
  explicit VerbindungstestTest(std::string device = "sim:KV2?line=4800E&level=0123456789ABCDEF")
      : VerbindungstestRig([device](VerbindungstestRig& r) {
          // Made through the rig and not as locals: the window goes on using the port control, and
          // that the map, after this maker has returned.
          auto& ports = r.Make<PortMap>(r.dir.File("KVPORTS.CFG"));
          ports.Override(1, device);
          auto& due = r.Make<RoutedComm>(ports, [&r](const std::string& name) {
            return OpenSimPort(name, r.clock, r.devices);
          });
          return std::make_unique<Verbindungstest>(due, r.settings, r.clock, r.ui);
        }) {
    // The stored pair deliberately differs from the default device's line, so a test that connects
    // has shown that the search moved on from it.
    settings.BaudRate = "9600";
    settings.Parity = "O";
  }
};

TEST_F(VerbindungstestTest, ControlsOfTheWindow) {
  EXPECT_EQ(window.Name(), "Verbindungstest");
  EXPECT_EQ(window.Caption, "Verbindung mit Kelvane prüfen");
  EXPECT_EQ(window.Label3.caption, "Testparameter");
  EXPECT_EQ(window.Label1.caption, "Baudrate:");
  EXPECT_EQ(window.Label2.caption, "Parität:");
}

TEST_F(VerbindungstestTest, LabelsShowThePairBeingTriedAndTheWindowClosesItself) {
  std::vector<std::pair<std::string, std::string>> seen;
  ui.on_yield = [&] {
    const std::pair<std::string, std::string> now{window.Baudanz.caption,
                                                  window.Paritaetanz.caption};
    // Skips the time before the first pair is shown and folds repeated samples, so a pair seen at
    // several yields in a row is stored once.
    if (!now.first.empty() && (seen.empty() || seen.back() != now)) {
      seen.push_back(now);
    }
    EXPECT_EQ(window.COM.caption, "Schnittstelle: COM1");
  };
  ui.ShowModal(window);
  // The stored pair comes first, then the search starts at 2400 and ends at 4800 gerade, where the
  // device answers.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"9600", "ungerade"}, {"2400", "gerade"}, {"2400", "ungerade"}, {"4800", "gerade"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(window.Baudanz.caption, "4800");
  EXPECT_EQ(window.Paritaetanz.caption, "gerade");
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.DeviceIdent, "KV 2 0123456789ABCDEF");
}

TEST_F(VerbindungstestTest, PortLabelShowsTheLastCharacterOfComPort) {
  // Only the last character counts, so "12" gives COM2, and an empty port leaves the bare prefix.
  const std::pair<std::string, std::string> cases[] = {
      {"3", "Schnittstelle: COM3"}, {"12", "Schnittstelle: COM2"}, {"", "Schnittstelle: COM"}};
  for (const auto& [port, label] : cases) {
    settings.ComPort = port;
    window.Load();
    EXPECT_EQ(window.COM.caption, label) << port;
  }
}

TEST_F(VerbindungstestTest, AWindowClosedBeforeItsTestRanLeavesNotConnected) {
  // Starting from true gives the check below its meaning: false can only come from the window
  // clearing the flag.
  settings.Connected = true;  // from an earlier test
  window.Load();
  window.Close();  // closed before the activation could start the test
  EXPECT_FALSE(settings.Connected);
}

TEST_F(VerbindungstestTest, MenuVerbReportsTheDeviceFound) {
  Start start(settings, ui, StartWindows{&window}, dir.File("KV.CFG"));
  start.MenuVerbClick();
  EXPECT_EQ(ui.shown, Strings{"Verbindungstest"});
  EXPECT_EQ(ui.messages, Strings{"Verbindung ist hergestellt!\r\n"
                                 "\r\n"
                                 "Gerätetyp: KV 2\r\n"
                                 "Softwarestand: 0123456789ABCDEF\r\n"
                                 "Baudrate: 4800\r\n"
                                 "Parität: gerade\r\n"
                                 "Datenbits: 7\r\n"
                                 "COM-Port: 1"});
  // The close box keeps the line found for the next run.
  start.CloseBox();
  // The fixture began with 9600 and O, so 4800 and E in the file come from the search.
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\1\r\n\\B\\4800\r\n\\P\\E\r\n");
}

class VerbindungstestWithoutIdentity : public VerbindungstestTest {
 protected:
  VerbindungstestWithoutIdentity() : VerbindungstestTest("sim:KV3?line=19200O&ident=none") {}
};

// The device answers at 19200 odd but names no identity: the connection still counts, with "?" as
// type and an empty software level.
TEST_F(VerbindungstestWithoutIdentity, ReportShowsAQuestionMark) {
  Start start(settings, ui, StartWindows{&window}, dir.File("KV.CFG"));
  start.MenuVerbClick();
  EXPECT_EQ(ui.messages, Strings{"Verbindung ist hergestellt!\r\n"
                                 "\r\n"
                                 "Gerätetyp: ?\r\n"
                                 "Softwarestand: \r\n"
                                 "Baudrate: 19200\r\n"
                                 "Parität: ungerade\r\n"
                                 "Datenbits: 7\r\n"
                                 "COM-Port: 1"});
}

class VerbindungstestBusyPort : public VerbindungstestTest {
 protected:
  VerbindungstestBusyPort() : VerbindungstestTest("sim:KV3?openfail=*") {}
};

// A failed opening ends the search at the first pair: one port message instead of one per pair,
// and the labels still show the stored 9600 ungerade.
TEST_F(VerbindungstestBusyPort, OneMessageThenTheNotConnectedMessage) {
  Start start(settings, ui, StartWindows{&window}, dir.File("KV.CFG"));
  start.MenuVerbClick();
  EXPECT_EQ(ui.messages,
            (Strings{"COM1: lässt sich nicht öffnen!", std::string(link_texts::kNotConnected)}));
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_FALSE(settings.Connected);
  EXPECT_EQ(window.Baudanz.caption, "9600");
  EXPECT_EQ(window.Paritaetanz.caption, "ungerade");
}

class VerbindungstestSilentDevice : public VerbindungstestTest {
 protected:
  VerbindungstestSilentDevice() : VerbindungstestTest("sim:KV3?silent=*") {}
};

TEST_F(VerbindungstestSilentDevice, CloseBoxDuringTheSearchIsIgnoredUntilItsNineProbesEnd) {
  Start start(settings, ui, StartWindows{&window}, dir.File("KV.CFG"));
  std::vector<std::string> pairs;
  // Negative means not pressed yet, which limits the hook to a single press.
  double pressed_at = -1.0;
  bool closed_during_search = false;
  ui.on_yield = [&] {
    const std::string pair = window.Baudanz.caption + " " + window.Paritaetanz.caption;
    if (!window.Baudanz.caption.empty() && (pairs.empty() || pairs.back() != pair)) {
      pairs.push_back(pair);
    }
    // One second of virtual time falls within the search, so the close box meets a running probe
    // sequence.
    if (pressed_at < 0.0 && clock.Now() >= 1.0) {
      pressed_at = clock.Now();
      window.CloseBox();
    }
    // Latched at every yield, because after the search the window does request its own closing and
    // a later look could not tell the two apart.
    closed_during_search = closed_during_search || window.CloseRequested();
  };
  start.MenuVerbClick();

  EXPECT_GE(pressed_at, 1.0);
  EXPECT_FALSE(closed_during_search);
  EXPECT_EQ(pairs.size(), 9u);
  // A silent device uses up the whole answer time of each probe, so an early end of the search
  // would fall below this bound.
  EXPECT_GE(clock.Now(), 9 * timeouts::kProbeAnswer);
  EXPECT_TRUE(window.CloseRequested());  // closed by the logic at the end of the search
  EXPECT_EQ(ui.messages, Strings{std::string(link_texts::kNotConnected)});
}

}  // namespace
}  // namespace kv
