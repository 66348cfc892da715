#include "tables/table_upload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "link/update_link.h"
#include "support/fake_comm.h"
#include "tables/table_fixtures.h"
#include "tables/updatetab.h"
#include "tables/updatetab_rig.h"

namespace kv {
namespace {

using test::FakeComm;
using test::UpdatetabRig;
using Strings = std::vector<std::string>;

// What the window's port wrote: the frames of the blocks, with the progress field at the time.
struct SentFrame {
  char letter;
  unsigned address;
  Bytes data;
  std::size_t marks;  // ">" in Go when the frame went out
};

struct FrameLog {
  explicit FrameLog(UpdatetabRig& rig) {
    rig.duep.on_write = [this, &rig](std::string_view bytes) {
      if (bytes.size() >= kBlockHeaderSize && Byte(bytes[1]) == 0x13 && Byte(bytes[2]) == 0x58) {
        frames.push_back({bytes[0], Byte(bytes[4]) * 256u + Byte(bytes[5]),
                          Bytes(bytes.substr(kBlockHeaderSize)),
                          static_cast<std::size_t>(std::count(rig.window.Go.text.begin(),
                                                              rig.window.Go.text.end(), '>'))});
      }
    };
  }
  std::string Letters() const {
    std::string out;
    for (const SentFrame& f : frames) {
      out.push_back(f.letter);
    }
    return out;
  }
  std::vector<SentFrame> Pages() const {
    std::vector<SentFrame> out;
    for (const SentFrame& f : frames) {
      if (f.letter == 'P') {
        out.push_back(f);
      }
    }
    return out;
  }
  std::vector<SentFrame> frames;
};

// Every text the progress field showed while the Ui was pumped, without repeats.
struct GoHistory {
  explicit GoHistory(UpdatetabRig& rig) {
    rig.ui.on_yield = [this, &rig] {
      if (texts.empty() || texts.back() != rig.window.Go.text) {
        texts.push_back(rig.window.Go.text);
      }
    };
  }
  Strings texts;
};

Strings Marks(std::size_t from, std::size_t to) {
  Strings out;
  for (std::size_t n = from; n <= to; ++n) {
    out.push_back(std::string(n, '>'));
  }
  return out;
}

const Bytes& TextImage() {
  static const Bytes image = test::SealedImage(test::GoodTextContent(), 1);
  return image;
}
const Bytes& Kv3Image() {
  static const Bytes image = test::SealedImage(test::GoodKv3Content(), 2);
  return image;
}

TEST(TableUploadTest, EachModelGetsItsLayoutAtItsAddresses) {
  const struct {
    const char* device;
    std::string layout_letters;
    TableLayout layout;
    unsigned base;
    const Bytes& image;
  } cases[] = {
      {"sim:KV1", "a", TableLayout::kText, 0x8000, TextImage()},
      {"sim:KV2", "ab", TableLayout::kText, 0x8000, TextImage()},
      {"sim:KV3", "abc", TableLayout::kKv3, 0x0000, Kv3Image()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    UpdatetabRig rig(c.device);
    rig.LoadGood();
    ASSERT_TRUE(rig.window.TabStart.enabled);
    rig.ui.shown.clear();
    FrameLog log(rig);
    GoHistory go(rig);

    const UploadResult result = rig.window.UploadTables();

    EXPECT_EQ(result.outcome, UploadOutcome::kDone);
    EXPECT_EQ(result.layout, c.layout);
    EXPECT_EQ(result.blocks_accepted, 64);
    EXPECT_EQ(rig.ui.messages, Strings{"Tabellenupdate erfolgreich abgeschlossen!"});
    EXPECT_EQ(rig.ui.shown, Strings{"Verbindungstest"});
    EXPECT_EQ(rig.device().table_memory(), c.image);
    EXPECT_EQ(log.Letters(), "W" + c.layout_letters + "2" + std::string(64, 'P') + "WLX");
    const std::vector<SentFrame> pages = log.Pages();
    ASSERT_EQ(pages.size(), 64u);
    for (std::size_t k = 0; k < pages.size(); ++k) {
      EXPECT_EQ(pages[k].address, c.base + 256 * k) << k;
      EXPECT_EQ(pages[k].data, c.image.substr(256 * k, 256)) << k;
      // Three marks of the switch-over, one of the layout choice, one for every two blocks.
      EXPECT_EQ(pages[k].marks, 4 + k / 2 + 1) << k;
    }
    EXPECT_EQ(go.texts, Marks(1, 36));
    EXPECT_EQ(rig.window.Go.text, "");
    EXPECT_TRUE(rig.Released());
    EXPECT_FALSE(rig.duep.IsOpen());
    // The boxes stay ticked: the tables are still there for another upload.
    EXPECT_TRUE(rig.window.ChMes.checked && rig.window.ChPar.checked && rig.window.ChZuo.checked);
  }
}

TEST(TableUploadTest, DeviceStillInUpdateModeNeedsNoTestAndNoSwitchOver) {
  UpdatetabRig rig("sim:KV3?mode=update");
  rig.LoadGood();
  rig.ui.shown.clear();
  FrameLog log(rig);
  GoHistory go(rig);
  const UploadResult result = rig.window.UploadTables();
  EXPECT_EQ(result.outcome, UploadOutcome::kDone);
  EXPECT_TRUE(rig.ui.shown.empty());
  EXPECT_EQ(log.Letters(), "Vabc2" + std::string(64, 'P') + "WLX");
  EXPECT_EQ(go.texts, Marks(1, 34));
  EXPECT_EQ(rig.device().table_memory(), Kv3Image());
  for (const Bytes& unit : rig.device().units()) {
    EXPECT_EQ(unit.find("@UPDATEREQ"), std::string::npos);
  }
}

// Steps of the simulated KV 3 on its dialogue line 9600,E: the probe S K A N (1 to 4), the call
// and the switch-over request (5, 6); then on the update line each block is an announcement and
// the block: "W" 7, 8; "a" 9, 10; "b" 11, 12; "c" 13, 14; "2" 15, 16; "P" k at 17 + 2k, 18 + 2k;
// "W" 145, 146.
TEST(TableUploadTest, EveryFailureShowsItsMessageClosesThePortAndReleasesTheWindow) {
  const struct {
    const char* device;
    UploadOutcome outcome;
    Strings messages;
    int accepted;
    bool switch_over_sent;
  } cases[] = {
      {"sim:KV3?openfail=1",
       UploadOutcome::kPortFailure,
       {"Abbruch: Fehler bei der Übertragung der Tabellen!"},
       0,
       false},
      {"sim:KV3?drop=6",
       UploadOutcome::kPortFailure,
       {"Abbruch: Fehler bei der Übertragung der Tabellen!"},
       0,
       true},
      {"sim:KV3?silent=*",
       UploadOutcome::kNotConnected,
       {"Verbindung mit Kelvane konnte nicht hergestellt werden.\r\n"
        "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
        "COM-Port angeschlossen und eingeschaltet ist!"},
       0,
       false},
      {"sim:KV3?ident=none",
       UploadOutcome::kOldDevice,
       {"Abbruch: Geräte mit SW-Stand vor 3.0 können so nicht programmiert werden!\r\n"
        "Bitte wenden Sie sich an den Hersteller."},
       0,
       false},
      {"sim:KV3?silent=6",
       UploadOutcome::kNoSwitchOver,
       {"Abbruch der Programmierung(1): KV antwortet nicht oder falsch!",
        "Hinweis: Kelvanen mit einem SW-Stand vor 3.0\r\n"
        "können mit diesem Programm keine neue Messstellentabelle\r\n"
        "erhalten!"},
       0,
       true},
      {"sim:KV3?garbage=8:Q",
       UploadOutcome::kCheckRefused,
       {"Abbruch der Programmierung(2): KV antwortet nicht oder falsch!"},
       0,
       true},
      {"sim:KV3?silent=7",
       UploadOutcome::kCheckRefused,
       {"Abbruch der Programmierung(2): KV antwortet nicht oder falsch!"},
       0,
       true},
      {"sim:KV3?refuse=14",
       UploadOutcome::kOldDevice,
       {"Abbruch: Geräte mit SW-Stand vor 3.0 können so nicht programmiert werden!\r\n"
        "Bitte wenden Sie sich an den Hersteller."},
       0,
       true},
      {"sim:KV3?refuse=16",
       UploadOutcome::kTransferRefused,
       {"Abbruch der Programmierung(3): KV antwortet nicht oder falsch!"},
       0,
       true},
      {"sim:KV3?refuse=20",
       UploadOutcome::kBlockRefused,
       {"Abbruch der Programmierung(4): KV antwortet nicht oder falsch!"},
       1,
       true},
      {"sim:KV3?extra=18:K",
       UploadOutcome::kBlockRefused,
       {"Abbruch der Programmierung(4): KV antwortet nicht oder falsch!"},
       0,
       true},
      {"sim:KV3?silent=143",
       UploadOutcome::kBlockRefused,
       {"Abbruch der Programmierung(4): KV antwortet nicht oder falsch!"},
       63,
       true},
      {"sim:KV3?drop=40",
       UploadOutcome::kBlockRefused,
       {"Abbruch der Programmierung(4): KV antwortet nicht oder falsch!"},
       11,
       true},
      {"sim:KV3?corrupt=18",
       UploadOutcome::kChecksumRefused,
       {"Abbruch der Programmierung(5): Checksummenfehler!"},
       64,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    UpdatetabRig rig(c.device);
    rig.LoadGood();
    const UploadResult result = rig.window.UploadTables();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.blocks_accepted, c.accepted);
    EXPECT_EQ(rig.ui.messages, c.messages);
    EXPECT_FALSE(rig.duep.IsOpen());
    EXPECT_TRUE(rig.Released());
    // The marks stay after a failure; the first comes once the port is open.
    if (c.device == std::string("sim:KV3?openfail=1")) {
      EXPECT_EQ(rig.window.Go.text, "Zuordnungstabelle wird geladen ... O.K.!");
    } else {
      EXPECT_EQ(rig.window.Go.text.substr(0, 1), ">");
    }
    bool requested = false;
    for (const Bytes& unit : rig.device().units()) {
      requested = requested || unit.find("@UPDATEREQ") != std::string::npos;
    }
    EXPECT_EQ(requested, c.switch_over_sent);
  }
}

TEST(TableUploadTest, SwitchOverAcknowledgedWithoutCrWaitsFiveSeconds) {
  UpdatetabRig rig("sim:KV3");
  rig.LoadGood();
  // The window's own port goes to a scripted device instead, which finishes its
  // acknowledgement without the CR once the PC listens on the update line.
  test::FakeComm duep(rig.clock);
  bool requested = false;
  duep.peer = [&](FakeComm&, const std::string& written) { requested = written == kUpdateRequest; };
  duep.on_open = [&](FakeComm& comm) {
    if (requested && comm.settings() == kUpdateLineSettings) {
      comm.Deliver("@UPDATEACK", 0.05);
    }
  };
  updatetab window(duep, rig.settings, rig.clock, rig.ui, rig.verbindungstest, rig.chooser);
  rig.ui.ShowModal(window);
  window.MesTable = test::GoodMesTable();
  window.ParTable = test::GoodParTable();
  window.ZuoTable = test::GoodZuoTable();
  double opened_at = -1.0;
  const double start = rig.clock.Now();
  const UploadResult result = window.UploadTables();
  for (const FakeComm::Event& e : duep.events) {
    if (e.what == "open" && e.data == kUpdateLineSettings) {
      opened_at = e.time;
    }
  }
  EXPECT_EQ(result.outcome, UploadOutcome::kNoSwitchOver);
  EXPECT_EQ(rig.ui.messages,
            (Strings{"Abbruch der Programmierung(1): KV antwortet nicht oder falsch!",
                     "Hinweis: Kelvanen mit einem SW-Stand vor 3.0\r\n"
                     "können mit diesem Programm keine neue Messstellentabelle\r\n"
                     "erhalten!"}));
  ASSERT_GT(opened_at, start);
  EXPECT_NEAR(duep.events.back().time - opened_at, 5.0, 1e-3);
  EXPECT_EQ(duep.events.back().what, "close");
  EXPECT_EQ(window.Go.text, ">>");
}

// Each block waits its own time for the device's reply: a reply a little inside the wait counts,
// one a little after it does not. Steps of the simulated KV 3 as above; the "2" reply comes after
// the device's erase time of 1 s, a "P" reply after the block's line time. The replies to "L" and
// "X" are ignored, so there the wait shows in when the next write or the close follows.
TEST(TableUploadTest, EveryBlockWaitsItsOwnReplyTime) {
  const Strings old_device{
      "Abbruch: Geräte mit SW-Stand vor 3.0 können so nicht programmiert werden!\r\n"
      "Bitte wenden Sie sich an den Hersteller."};
  const struct {
    const char* device;
    UploadOutcome outcome;
    Strings messages;
    char letter;  // for the ignored replies: the block whose wait is timed
    double gap;   // seconds from its frame to the next write or the close
  } cases[] = {
      {"sim:KV3?mode=update&delay=2:800", UploadOutcome::kDone, {}, 0, 0.0},
      // A "V" answered too late: the probe says no, and the device on the update line does not
      // hear the connection test.
      {"sim:KV3?mode=update&delay=2:1100",
       UploadOutcome::kNotConnected,
       {"Verbindung mit Kelvane konnte nicht hergestellt werden.\r\n"
        "Bitte überprüfen Sie, ob die Kelvane am eingestellten\r\n"
        "COM-Port angeschlossen und eingeschaltet ist!"},
       0,
       0.0},
      {"sim:KV3?delay=8:800", UploadOutcome::kDone, {}, 0, 0.0},
      {"sim:KV3?delay=8:1100",
       UploadOutcome::kCheckRefused,
       {"Abbruch der Programmierung(2): KV antwortet nicht oder falsch!"},
       0,
       0.0},
      {"sim:KV3?delay=14:800", UploadOutcome::kDone, {}, 0, 0.0},
      {"sim:KV3?delay=14:1100", UploadOutcome::kOldDevice, old_device, 0, 0.0},
      {"sim:KV3?delay=16:28500", UploadOutcome::kDone, {}, 0, 0.0},
      {"sim:KV3?delay=16:29100",
       UploadOutcome::kTransferRefused,
       {"Abbruch der Programmierung(3): KV antwortet nicht oder falsch!"},
       0,
       0.0},
      {"sim:KV3?delay=18:2700", UploadOutcome::kDone, {}, 0, 0.0},
      {"sim:KV3?delay=18:3100",
       UploadOutcome::kBlockRefused,
       {"Abbruch der Programmierung(4): KV antwortet nicht oder falsch!"},
       0,
       0.0},
      {"sim:KV3?delay=146:800", UploadOutcome::kDone, {}, 0, 0.0},
      {"sim:KV3?delay=146:1100",
       UploadOutcome::kChecksumRefused,
       {"Abbruch der Programmierung(5): Checksummenfehler!"},
       0,
       0.0},
      {"sim:KV3?delay=148:2700", UploadOutcome::kDone, {}, 'L', 2.7},
      {"sim:KV3?delay=148:3500", UploadOutcome::kDone, {}, 'L', 3.0},
      {"sim:KV3?delay=150:800", UploadOutcome::kDone, {}, 'X', 0.8},
      {"sim:KV3?delay=150:1500", UploadOutcome::kDone, {}, 'X', 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    UpdatetabRig rig(c.device);
    rig.LoadGood();
    // When the timed block's frame went out, and when the port was next written or closed.
    double frame_at = -1.0;
    double next_at = -1.0;
    rig.duep.on_write = [&](std::string_view bytes) {
      if (frame_at >= 0.0 && next_at < 0.0) {
        next_at = rig.clock.Now();
      }
      if (c.letter != 0 && bytes.size() == kBlockHeaderSize && bytes[0] == c.letter) {
        frame_at = rig.clock.Now();
      }
    };
    rig.duep.on_close = [&] {
      if (frame_at >= 0.0 && next_at < 0.0) {
        next_at = rig.clock.Now();
      }
    };
    EXPECT_EQ(rig.window.UploadTables().outcome, c.outcome);
    const Strings expected = c.outcome == UploadOutcome::kDone
                                 ? Strings{"Tabellenupdate erfolgreich abgeschlossen!"}
                                 : c.messages;
    EXPECT_EQ(rig.ui.messages, expected);
    if (c.letter != 0) {
      ASSERT_GE(frame_at, 0.0);
      // The reply comes a few byte times after its delay; the wait ends at its limit at most.
      EXPECT_GE(next_at - frame_at, c.gap - 1e-6);
      EXPECT_LE(next_at - frame_at, c.gap + 0.05);
    }
  }
}

TEST(TableUploadTest, TablesThatCannotGoNeverTouchThePort) {
  // 800 points fit the point limit but neither layout: the KV3 overflow is told first.
  test::TempDir dir;
  const test::GeneratedTables big = test::GenerateTables(1, 800, "S");
  for (const auto& [name, text] : {std::pair<std::string, const Bytes&>{"big.mes", big.mes_text},
                                   {"big.par", big.par_text},
                                   {"big.zuo", big.zuo_text}}) {
    std::ofstream out(dir.File(name), std::ios::binary);
    out << text;
  }
  const struct {
    const char* name;
    std::string mes, par, zuo;
    std::string message;
  } cases[] = {
      {"undefined parameter", test::TableData("good.mes"), test::TableData("good.par"),
       test::TableData("zuo_undefined_parameter.zuo"),
       "Abbruch: Die Parameternummer 0099 wird in der Zuordnungstabelle verwendet, ist in der "
       "Parameterliste aber nicht definiert!"},
      {"overflow", dir.File("big.mes"), dir.File("big.par"), dir.File("big.zuo"),
       "Abbruch: Überlauffehler der Tabellen KV3!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdatetabRig rig("sim:KV3");
    rig.Load(c.mes, c.par, c.zuo);
    ASSERT_TRUE(rig.window.TabStart.enabled) << (rig.ui.messages.empty() ? "" : rig.ui.messages[0]);
    const UploadResult result = rig.window.UploadTables();
    EXPECT_EQ(result.outcome, UploadOutcome::kTablesRefused);
    EXPECT_EQ(rig.ui.messages, Strings{c.message});
    EXPECT_EQ(rig.device().openings(), 0);
    EXPECT_TRUE(rig.Released());
  }
}

TEST(TableUploadTest, Kv3LayoutThatCannotBeBuiltIsNeverSent) {
  // A point without assignment, accepted by the user: fine for the text layout, not for KV3.
  test::TempDir dir;
  const std::string zuo = dir.File("short.zuo");
  {
    std::ofstream out(zuo, std::ios::binary);
    out << "/N/\"00004711\" /P/\"0017,0003\"\r\n/N/\"00004712\" /P/\"0003\"\r\n/E/\r\n";
  }
  const std::string warning =
      "Warnung: Zur Messstellennummer 12345678 wurde keine Zuordnung "
      "gefunden!";
  for (const char* device : {"sim:KV3", "sim:KV2"}) {
    SCOPED_TRACE(device);
    UpdatetabRig rig(device);
    rig.Load(test::TableData("good.mes"), test::TableData("good.par"), zuo);
    FrameLog log(rig);
    const UploadResult result = rig.window.UploadTables();
    ASSERT_EQ(rig.ui.confirms, Strings{warning});
    if (std::string(device) == "sim:KV3") {
      EXPECT_EQ(result.outcome, UploadOutcome::kKv3ImageRefused);
      ASSERT_EQ(rig.ui.messages.size(), 1u);
      EXPECT_EQ(rig.ui.messages[0].rfind(
                    "Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n", 0),
                0u);
      EXPECT_EQ(log.Letters(), "Wabc");
      EXPECT_FALSE(rig.duep.IsOpen());
      EXPECT_TRUE(rig.Released());
    } else {
      EXPECT_EQ(result.outcome, UploadOutcome::kDone);
      EXPECT_EQ(result.layout, TableLayout::kText);
    }
  }
}

TEST(TableUploadTest, FailedUploadCanBeRepeatedAtOnce) {
  UpdatetabRig rig("sim:KV1?refuse=30");
  rig.LoadGood();
  EXPECT_EQ(rig.window.UploadTables().outcome, UploadOutcome::kBlockRefused);
  ASSERT_TRUE(rig.window.TabStart.enabled);
  rig.ui.messages.clear();
  rig.ui.shown.clear();
  // The device is still in update mode: the second run needs no test and no switch-over.
  EXPECT_EQ(rig.window.UploadTables().outcome, UploadOutcome::kDone);
  EXPECT_TRUE(rig.ui.shown.empty());
  EXPECT_EQ(rig.device().table_memory(), TextImage());
}

TEST(TableUploadTest, CloseBoxDoesNothingWhileTheUploadRuns) {
  UpdatetabRig rig("sim:KV3");
  rig.LoadGood();
  int presses = 0;
  rig.ui.on_yield = [&] {
    if (rig.window.Busy()) {
      ++presses;
      rig.window.CloseBox();
    }
  };
  EXPECT_EQ(rig.window.UploadTables().outcome, UploadOutcome::kDone);
  EXPECT_GT(presses, 0);
  EXPECT_FALSE(rig.window.CloseRequested());
  rig.ui.on_yield = {};
  rig.window.CloseBox();
  EXPECT_TRUE(rig.window.CloseRequested());
}

TEST(TableUploadTest, ProgressBarCountsBlocksAndTime) {
  UpdatetabRig rig("sim:KV3?mode=update");
  rig.LoadGood();
  std::vector<ProgressBar> seen;
  rig.ui.on_yield = [&] {
    if (seen.empty() || seen.back().value != rig.window.Fortschritt.value) {
      seen.push_back(rig.window.Fortschritt);
    }
  };
  const double start = rig.clock.Now();
  ASSERT_EQ(rig.window.UploadTables().outcome, UploadOutcome::kDone);
  const double took = rig.clock.Now() - start;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().value, 0);
  EXPECT_EQ(seen.back().value, 64);
  EXPECT_EQ(rig.window.Fortschritt.value, 64);
  EXPECT_EQ(rig.window.Fortschritt.maximum, 64);
  EXPECT_EQ(rig.window.Fortschritt.text, UploadProgressText(64, 64, took, std::nullopt));
  EXPECT_EQ(seen.front().text.rfind("0 von 64 Blöcken, 0:00 vergangen, noch etwa 0:", 0), 0u);
}

TEST(TableUploadTest, ProgressFiguresStopWhenTheUploadEnds) {
  // Each message box stands open half a minute; that time is no part of the transfer, and an
  // upload that has ended has no time left to go.
  const struct {
    const char* device;
    const char* zuo;
    UploadOutcome outcome;
    const char* figures;
  } cases[] = {
      {"sim:KV3?mode=update", "good.zuo", UploadOutcome::kDone, "64 von 64 Blöcken, "},
      {"sim:KV3?drop=40", "good.zuo", UploadOutcome::kBlockRefused, "11 von 64 Blöcken, "},
      {"sim:KV3", "zuo_undefined_parameter.zuo", UploadOutcome::kTablesRefused,
       "0 von 64 Blöcken, 0:00 vergangen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    UpdatetabRig rig(c.device);
    rig.Load(test::TableData("good.mes"), test::TableData("good.par"), test::TableData(c.zuo));
    std::vector<std::string> at_message;
    rig.ui.on_message = [&](const std::string&) {
      at_message.push_back(rig.window.Fortschritt.text);
      rig.clock.Advance(30.0);
    };
    EXPECT_EQ(rig.window.UploadTables().outcome, c.outcome);
    ASSERT_EQ(at_message.size(), 1u);
    EXPECT_EQ(at_message[0].rfind(c.figures, 0), 0u) << at_message[0];
    EXPECT_EQ(at_message[0].find("noch etwa"), std::string::npos) << at_message[0];
    EXPECT_EQ(rig.window.Fortschritt.text, at_message[0]);
  }
}

TEST(UploadProgressTextTest, MinutesAndSeconds) {
  EXPECT_EQ(UploadProgressText(0, 64, 0.0, 8.9),
            "0 von 64 Blöcken, 0:00 vergangen, noch etwa 0:09");
  EXPECT_EQ(UploadProgressText(32, 64, 75.4, 61.6),
            "32 von 64 Blöcken, 1:15 vergangen, noch etwa 1:02");
}

}  // namespace
}  // namespace kv
