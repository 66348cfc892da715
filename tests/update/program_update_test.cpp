#include "update/program_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "link/verbindungstest.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/window_rig.h"
#include "update/program_fixtures.h"
#include "update/program_update_rig.h"
#include "update/update_texts.h"

namespace kv {
namespace {

using Strings = std::vector<std::string>;

const std::string kNoConnection(update_texts::kNoConnection);
const std::string kProgrammingMode(update_texts::kProgrammingMode);
const std::string kKv1Refused(update_texts::kKv1Refused);
const std::string kDeviceChanged(update_texts::kDeviceChanged);

template <class W>
struct Bench : test::WindowRig<W> {
  explicit Bench(const std::string& name, const Bytes& file, const char* file_name)
      : test::WindowRig<W>(test::ProgramUpdateOn<W>(name)), device(&test::WindowRig<W>::device()) {
    this->dir.Write(file_name, file);
    this->chooser.answer = this->dir.File(file_name);
  }
  // Loads the file through the chooser; true when the window took it.
  bool Load() {
    this->window.ChPro.checked = true;
    this->window.ChProClick();
    return this->window.ProStart.enabled;
  }
  ProgramUpdateEnd Run() {
    this->window.ProStartClick();
    return this->window.LastEnd();
  }
  // The three controls given back and the port closed.
  bool Released() {
    return this->window.proEnd.enabled && this->window.ProStart.enabled &&
           this->window.ChPro.enabled && !due().IsOpen();
  }
  CommControl& due() { return this->template Kept<CommControl>(0); }

  SimDevice* device;
};

Bytes Kv2File() {
  return test::WriteProgramFile(test::PatternPages(128, 3));
}

Bytes Kv3File() {
  return test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 5)));
}

// The program memory the device must hold: the image's pages one after the other.
Bytes PagesOf(const Bytes& image, std::size_t pages) {
  Bytes out;
  for (std::size_t p = 0; p < pages; ++p) {
    out += PageOf(image, p);
  }
  return out;
}

TEST(ProgramUpdateLoad, ChoosesLoadsAndUnticks) {
  Bench<updatepro> b("sim:KV2", Kv2File(), "kv2.pro");
  b.settings.ChooserPath = "C:\\Tabellen\\alt.mes";  // what the table window chose last
  ASSERT_TRUE(b.Load());
  // The last chosen path is proposed again, with this window's pattern.
  EXPECT_EQ(b.chooser.proposal, "C:\\Tabellen\\alt.mes");
  EXPECT_EQ(b.chooser.filter, "*.pro");
  EXPECT_EQ(b.window.Go.text, "Programmdatei wird geladen ... O.K.!");
  EXPECT_EQ(b.window.Image().size(), 33024u);

  // Unticking keeps the image but disables Start and empties Go.
  b.window.ChPro.checked = false;
  b.window.ChProClick();
  EXPECT_FALSE(b.window.ProStart.enabled);
  EXPECT_EQ(b.window.Go.text, "");
  EXPECT_EQ(b.window.Image().size(), 33024u);

  // Cancel in the chooser unticks without a message; a faulty file unticks before its message.
  b.chooser.answer = "";
  EXPECT_FALSE(b.Load());
  EXPECT_FALSE(b.window.ChPro.checked);
  EXPECT_TRUE(b.ui.messages.empty());
  b.dir.Write("bad.pro", "short");
  b.chooser.answer = b.dir.File("bad.pro");
  EXPECT_FALSE(b.Load());
  EXPECT_EQ(b.ui.messages, Strings{"Fehler beim Lesen der Datei " + b.dir.File("bad.pro") + "!"});
  EXPECT_FALSE(b.window.ChPro.checked);
  EXPECT_EQ(b.window.Go.text, "");
}

// A failed load unticks the box first: while its box shows, Start is off, Go empty and the old
// image gone.
template <class W>
void ExpectUntickedBeforeEveryMessage(const Bytes& good, const char* file_name) {
  Bytes bad_record = good;
  bad_record[7 * 258 + 40] = Char(Byte(bad_record[7 * 258 + 40]) ^ 0x04);
  const struct {
    Bytes content;
    const char* message;
  } cases[] = {
      {good.substr(0, good.size() - 1), "Fehler beim Lesen der Datei "},
      {bad_record, "Checksummenfehler in Datei "},
  };
  for (const auto& c : cases) {
    Bench<W> b("sim:KV3", good, file_name);
    ASSERT_TRUE(b.Load());
    b.dir.Write("bad", c.content);
    b.chooser.answer = b.dir.File("bad");
    int shown = 0;
    b.ui.on_message = [&](const std::string&) {
      ++shown;
      EXPECT_FALSE(b.window.ChPro.checked) << c.message;
      EXPECT_FALSE(b.window.ProStart.enabled) << c.message;
      EXPECT_EQ(b.window.Go.text, "") << c.message;
    };
    EXPECT_FALSE(b.Load());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(b.ui.messages, Strings{c.message + b.dir.File("bad") + "!"});
    EXPECT_TRUE(b.window.Image().empty()) << c.message;
  }
}

TEST(ProgramUpdateLoad, EveryFailureUnticksBeforeItsMessage) {
  ExpectUntickedBeforeEveryMessage<updatepro>(Kv2File(), "kv2.pro");
  ExpectUntickedBeforeEveryMessage<UpdateproKv3>(Kv3File(), "kv3.pr3");
}

// Closing the window forgets the program: shown again, it starts as on its first showing.
TEST(ProgramUpdateLoad, AClosedWindowStartsAfresh) {
  Bench<UpdateproKv3> b("sim:KV3", Kv3File(), "kv3.pr3");
  b.ui.ShowModal(b.window);
  ASSERT_TRUE(b.Load());
  b.window.proEndClick();
  EXPECT_TRUE(b.window.CloseRequested());
  b.ui.ShowModal(b.window);
  EXPECT_FALSE(b.window.ChPro.checked);
  EXPECT_TRUE(b.window.ChPro.enabled);
  EXPECT_FALSE(b.window.ProStart.enabled);
  EXPECT_TRUE(b.window.proEnd.enabled);
  EXPECT_EQ(b.window.Go.text, "");
  EXPECT_TRUE(b.window.Image().empty());
}

TEST(Kv2ProgramUpdate, SwitchesOverAndSendsEveryPage) {
  Bench<updatepro> b("sim:KV2", Kv2File(), "kv2.pro");
  ASSERT_TRUE(b.Load());
  std::size_t marks_before_final_v = 0;
  std::size_t pages_seen = 0;
  b.ui.on_yield = [&] {
    // Count Go's marks while the pages go out; after the last page the next block is "V".
    if (b.window.Pages.value == 128 && marks_before_final_v == 0) {
      marks_before_final_v = b.window.Go.text.size();
    }
    pages_seen = std::max(pages_seen, static_cast<std::size_t>(b.window.Pages.value));
  };
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(b.ui.messages, Strings{"Programmupdate erfolgreich abgeschlossen!"});
  EXPECT_EQ(marks_before_final_v, 38u);
  EXPECT_EQ(b.window.Go.text, "");
  EXPECT_TRUE(b.Released());
  EXPECT_EQ(b.device->program_memory(), PagesOf(b.window.Image(), 128));
  EXPECT_EQ(b.ui.shown, (Strings{"Dateiwahl", "Verbindungstest"}));
}

TEST(Kv2ProgramUpdate, ADeviceAlreadyListeningSkipsTheTest) {
  Bench<updatepro> b("sim:KV2?mode=update", Kv2File(), "kv2.pro");
  ASSERT_TRUE(b.Load());
  std::size_t marks = 0;
  b.ui.on_yield = [&] {
    if (b.window.Pages.value == 128 && marks == 0) {
      marks = b.window.Go.text.size();
    }
  };
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(marks, 36u);
  EXPECT_EQ(b.ui.shown, Strings{"Dateiwahl"});
  EXPECT_EQ(b.device->program_memory(), PagesOf(b.window.Image(), 128));
}

TEST(Kv3ProgramUpdate, SendsTheWholeProgram) {
  Bench<UpdateproKv3> b("sim:KV3", Kv3File(), "kv3.pr3");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.chooser.filter, "*.pr3");
  std::size_t marks = 0;
  b.ui.on_yield = [&] {
    if (b.window.Pages.value == 256 && marks == 0) {
      marks = b.window.Go.text.size();
    }
  };
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(b.ui.messages, Strings{"Programmupdate erfolgreich abgeschlossen!"});
  EXPECT_EQ(marks, 35u);
  EXPECT_TRUE(b.Released());
  EXPECT_EQ(b.device->program_memory(), PagesOf(b.window.Image(), 256));
}

// The pages already accepted each time Go gains a mark while the pages go out: the KV II marks
// come before pages 1, 5, 9, ... (so after pages 0, 4, 8, ...), the KV III marks before pages
// 0, 8, 16, ... A mark is seen at the first wait after it, the wait for its page's admission.
template <class W>
std::vector<int> PagesBeforeEachMark(const char* device, const Bytes& file, const char* name) {
  Bench<W> b(device, file, name);
  EXPECT_TRUE(b.Load());
  std::vector<int> pages;
  std::size_t marks = 0;
  b.ui.on_yield = [&] {
    if (!b.window.Pages.visible) {
      marks = b.window.Go.text.size();
      return;
    }
    for (; marks < b.window.Go.text.size(); ++marks) {
      pages.push_back(b.window.Pages.value);
    }
  };
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded) << device;
  return pages;
}

std::vector<int> Every(int first, int step, int last) {
  std::vector<int> out;
  for (int p = first; p <= last; p += step) {
    out.push_back(p);
  }
  return out;
}

TEST(ProgramUpdateMarks, EachPageMarkFollowsItsPage) {
  const struct {
    const char* model;
    std::vector<int> pages;
    std::vector<int> expected;
  } cases[] = {
      {"KV II", PagesBeforeEachMark<updatepro>("sim:KV2", Kv2File(), "kv2.pro"), Every(1, 4, 125)},
      {"KV II, probe answered",
       PagesBeforeEachMark<updatepro>("sim:KV2?mode=update", Kv2File(), "kv2.pro"),
       Every(1, 4, 125)},
      {"KV III", PagesBeforeEachMark<UpdateproKv3>("sim:KV3", Kv3File(), "kv3.pr3"),
       Every(0, 8, 248)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.pages, c.expected) << c.model;
    EXPECT_EQ(c.pages.size(), 32u) << c.model;
  }
}

TEST(Kv3ProgramUpdate, AnotherModelGetsTheDeviceChangeText) {
  Bench<UpdateproKv3> b("sim:KV2", Kv3File(), "kv3.pr3");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kWrongDevice);
  EXPECT_EQ(b.ui.messages, Strings{kDeviceChanged});
  // No switch-over request reached the device.
  for (const Bytes& unit : b.device->units()) {
    EXPECT_EQ(unit.find("@UPDATEREQ"), Bytes::npos);
  }
  EXPECT_TRUE(b.Released());
}

const std::string kWarning =
    "Abbruch der Programmierung(15): KV antwortet nicht oder falsch!\r\n\r\n"
    "Warnung: Kelvane nicht lauffähig! Bitte Werkstatt aufsuchen!";

std::string Refused(int n) {
  return "Abbruch der Programmierung(" + std::to_string(n) + "): KV antwortet nicht oder falsch!";
}

// The KV II procedure's ends, against scripted devices. Steps count the device's units: the
// probe on the update line is garbage to a device on its dialogue line, so the connection test
// is steps 1-4, the request 5 and 6, then announcement and block alternate: "V" 7/8, "a" 9/10,
// "0" 11/12, "1" 13/14, page 0 15/16.
TEST(Kv2ProgramUpdate, EveryFailureEndsWithItsMessages) {
  const struct {
    const char* device;
    ProgramUpdateEnd end;
    Strings messages;
  } cases[] = {
      {"sim:KV2?silent=*", ProgramUpdateEnd::kNotConnected, {kNoConnection + kProgrammingMode}},
      {"sim:KV1", ProgramUpdateEnd::kKv1Device, {kKv1Refused}},
      {"sim:KV3", ProgramUpdateEnd::kWrongDevice, {kProgrammingMode}},
      {"sim:KV2?ident=none", ProgramUpdateEnd::kWrongDevice, {kProgrammingMode}},
      {"sim:KV2?silent=6", ProgramUpdateEnd::kNoAcknowledge, {Refused(11), kProgrammingMode}},
      {"sim:KV2?garbage=8", ProgramUpdateEnd::kRefused, {Refused(12)}},
      {"sim:KV2?refuse=12", ProgramUpdateEnd::kRefused, {Refused(13)}},
      {"sim:KV2?silent=14", ProgramUpdateEnd::kRefused, {Refused(14)}},
      {"sim:KV2?refuse=16", ProgramUpdateEnd::kRefused, {kWarning}},
      {"sim:KV2?extra=16:X", ProgramUpdateEnd::kRefused, {kWarning}},
      {"sim:KV2?badcheck=16", ProgramUpdateEnd::kRefused, {kWarning}},
      {"sim:KV2?corrupt=16", ProgramUpdateEnd::kRefused, {Refused(16)}},
      {"sim:KV2?openfail=1", ProgramUpdateEnd::kPortFailure, {kNoConnection}},
  };
  for (const auto& c : cases) {
    Bench<updatepro> b(c.device, Kv2File(), "kv2.pro");
    ASSERT_TRUE(b.Load()) << c.device;
    EXPECT_EQ(b.Run(), c.end) << c.device;
    EXPECT_EQ(b.ui.messages, c.messages) << c.device;
    EXPECT_TRUE(b.Released()) << c.device;
    // Only success clears the marks.
    EXPECT_FALSE(b.window.Go.text.empty()) << c.device;
  }
}

// A refused block shows its message first and closes the port after it; a failing port
// operation closes first, as does success. Steps as above.
template <class W>
void ExpectPortAtMessage(const char* device, const Bytes& file, const char* file_name,
                         const Strings& messages, bool open_while_shown) {
  Bench<W> b(device, file, file_name);
  ASSERT_TRUE(b.Load()) << device;
  std::vector<bool> open;
  b.ui.on_message = [&](const std::string&) { open.push_back(b.due().IsOpen()); };
  b.Run();
  EXPECT_EQ(b.ui.messages, messages) << device;
  EXPECT_EQ(open, std::vector<bool>(messages.size(), open_while_shown)) << device;
  EXPECT_FALSE(b.due().IsOpen()) << device;
}

TEST(ProgramUpdatePortAtMessage, RefusalsShowBeforeTheClose) {
  const Bytes kv2 = Kv2File();
  const Bytes kv3 = Kv3File();
  const struct {
    const char* device;
    Strings messages;
    bool open;
  } kv2_cases[] = {
      {"sim:KV2?silent=6", {Refused(11), kProgrammingMode}, true},
      {"sim:KV2?garbage=8", {Refused(12)}, true},
      {"sim:KV1?mode=update", {kKv1Refused}, true},
      {"sim:KV2?refuse=12", {Refused(13)}, true},
      {"sim:KV2?silent=14", {Refused(14)}, true},
      {"sim:KV2?refuse=16", {kWarning}, true},
      {"sim:KV2?corrupt=16", {Refused(16)}, true},
      {"sim:KV2?openfail=1", {kNoConnection}, false},
      {"sim:KV2", {"Programmupdate erfolgreich abgeschlossen!"}, false},
  };
  for (const auto& c : kv2_cases) {
    ExpectPortAtMessage<updatepro>(c.device, kv2, "kv2.pro", c.messages, c.open);
  }
  const struct {
    const char* device;
    Strings messages;
    bool open;
  } kv3_cases[] = {
      {"sim:KV3?silent=6", {Refused(11), kProgrammingMode}, true},
      {"sim:KV3?refuse=8", {Refused(91)}, true},
      {"sim:KV3?refuse=520", {Refused(15)}, true},
      {"sim:KV3?corrupt=10", {Refused(16)}, true},
      {"sim:KV3", {"Programmupdate erfolgreich abgeschlossen!"}, false},
  };
  for (const auto& c : kv3_cases) {
    ExpectPortAtMessage<UpdateproKv3>(c.device, kv3, "kv3.pr3", c.messages, c.open);
  }
}

// The KV III procedure's ends. Steps: the test 1-4, the request 5 and 6, "c" 7/8, page p
// 9 + 2p / 10 + 2p, "V" 521/522.
TEST(Kv3ProgramUpdate, EveryFailureEndsWithItsMessages) {
  const struct {
    const char* device;
    ProgramUpdateEnd end;
    Strings messages;
  } cases[] = {
      {"sim:KV3?silent=*", ProgramUpdateEnd::kNotConnected, {kNoConnection + kProgrammingMode}},
      {"sim:KV1", ProgramUpdateEnd::kWrongDevice, {kDeviceChanged}},
      {"sim:KV3?ident=none", ProgramUpdateEnd::kWrongDevice, {kDeviceChanged}},
      {"sim:KV3?silent=6", ProgramUpdateEnd::kNoAcknowledge, {Refused(11), kProgrammingMode}},
      {"sim:KV3?refuse=8", ProgramUpdateEnd::kRefused, {Refused(91)}},
      {"sim:KV3?extra=8:X", ProgramUpdateEnd::kRefused, {Refused(91)}},
      {"sim:KV3?refuse=10", ProgramUpdateEnd::kRefused, {Refused(15)}},
      {"sim:KV3?refuse=522", ProgramUpdateEnd::kRefused, {Refused(16)}},
      {"sim:KV3?corrupt=10", ProgramUpdateEnd::kRefused, {Refused(16)}},
  };
  for (const auto& c : cases) {
    Bench<UpdateproKv3> b(c.device, Kv3File(), "kv3.pr3");
    ASSERT_TRUE(b.Load()) << c.device;
    EXPECT_EQ(b.Run(), c.end) << c.device;
    EXPECT_EQ(b.ui.messages, c.messages) << c.device;
    EXPECT_TRUE(b.Released()) << c.device;
    EXPECT_FALSE(b.window.Go.text.empty()) << c.device;
  }
}

TEST(Kv3ProgramUpdate, EmptyRepliesToLAndXStillSucceed) {
  Bench<UpdateproKv3> b("sim:KV3?silent=524,526", Kv3File(), "kv3.pr3");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(b.ui.messages, Strings{"Programmupdate erfolgreich abgeschlossen!"});
}

TEST(Kv2ProgramUpdate, OddRepliesThatStillPass) {
  // "N" to the first "V", nothing to "a", nothing to "L" and "X": still a success. With the
  // probe answered: "V" probe 1/2, "V" 3/4, "a" 5/6, "0" 7/8, "1" 9/10, pages 11..266, "V"
  // 267/268, "L" 269/270, "X" 271/272.
  Bench<updatepro> b("sim:KV2?mode=update&refuse=4&silent=5,270,272", Kv2File(), "kv2.pro");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_EQ(b.ui.messages, Strings{"Programmupdate erfolgreich abgeschlossen!"});
}

// Each block waits its own time for the reply: a late answer within it still counts, one past
// it is missing. KV II with the probe answered: "V" 3/4, "0" 7/8, "1" 9/10, page 0 11/12, the
// last "V" 267/268; the device erases for 1 s before it answers "0" and "1".
TEST(ProgramUpdateReplyWaits, EveryBlockWaitsItsOwnTime) {
  const struct {
    const char* device;
    std::string message;
  } kv2_cases[] = {
      {"sim:KV2?mode=update&delay=4:800", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=4:1200", Refused(12)},
      {"sim:KV2?mode=update&delay=8:28000", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=8:29500", Refused(13)},
      {"sim:KV2?mode=update&delay=10:28000", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=10:29500", Refused(14)},
      {"sim:KV2?mode=update&delay=12:4500", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=12:5500", kWarning},
      {"sim:KV2?mode=update&delay=268:800", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=268:1200", Refused(16)},
      // The admission of an announcement is awaited 1 s.
      {"sim:KV2?mode=update&delay=11:800", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV2?mode=update&delay=11:1200", kWarning},
  };
  for (const auto& c : kv2_cases) {
    Bench<updatepro> b(c.device, Kv2File(), "kv2.pro");
    ASSERT_TRUE(b.Load()) << c.device;
    b.Run();
    EXPECT_EQ(b.ui.messages, Strings{c.message}) << c.device;
  }
  // KV III: "c" 7/8, page 0 9/10, page 255 519/520.
  const struct {
    const char* device;
    std::string message;
  } kv3_cases[] = {
      {"sim:KV3?delay=8:800", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV3?delay=8:1200", Refused(91)},
      {"sim:KV3?delay=10:9500", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV3?delay=10:10500", Refused(15)},
      {"sim:KV3?delay=520:9500", "Programmupdate erfolgreich abgeschlossen!"},
      {"sim:KV3?delay=520:10500", Refused(15)},
  };
  for (const auto& c : kv3_cases) {
    Bench<UpdateproKv3> b(c.device, Kv3File(), "kv3.pr3");
    ASSERT_TRUE(b.Load()) << c.device;
    b.Run();
    EXPECT_EQ(b.ui.messages, Strings{c.message}) << c.device;
  }
}

TEST(Kv2ProgramUpdate, AKv1AnsweringBlockAIsRefused) {
  Bench<updatepro> b("sim:KV1?mode=update", Kv2File(), "kv2.pro");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kKv1Device);
  EXPECT_EQ(b.ui.messages, Strings{kKv1Refused});
  EXPECT_TRUE(b.Released());
}

TEST(Kv3ProgramUpdate, ARefusedLastPageGivesFifteenAlone) {
  // Test 1-4, request 5/6, "c" 7/8, page p at 9 + 2p / 10 + 2p: page 255 arrives as step 520.
  Bench<UpdateproKv3> b("sim:KV3?refuse=520", Kv3File(), "kv3.pr3");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kRefused);
  EXPECT_EQ(b.ui.messages, Strings{Refused(15)});
  EXPECT_TRUE(b.Released());
  // The pages that went stay counted; an ended run has no time to go.
  EXPECT_EQ(b.window.Pages.value, 255);
  EXPECT_EQ(b.window.Pages.text.find("noch"), std::string::npos) << b.window.Pages.text;
}

// A port failure before the switch-over is a missing connection; after it, a failed transfer.
TEST(ProgramUpdatePortFailures, TheMessageDependsOnTheStage) {
  const Bytes file = Kv2File();
  test::TempDir dir;
  dir.Write("kv2.pro", file);
  for (const bool after_switch : {false, true}) {
    test::FakeClock clock;
    test::RecordingUi ui(clock);
    Settings settings;
    test::FakeComm due(clock);
    SimDevice device(*ParseSimName("sim:KV2"));
    SimPort test_port(device, clock);
    Verbindungstest verbindungstest(test_port, settings, clock, ui);
    test::ChooserStub chooser(settings);
    chooser.answer = dir.File("kv2.pro");
    updatepro window(due, settings, clock, ui, verbindungstest, chooser);
    window.ChPro.checked = true;
    window.ChProClick();
    // The probe's opening fails, or (after the test) the opening for the request.
    due.open_failures = after_switch ? 0 : 1;
    if (after_switch) {
      due.peer = [&](test::FakeComm& comm, const std::string& written) {
        if (written == "S") {
          comm.Deliver("N");
        }
        if (written == "N") {
          comm.open_failures = 1;
        }
      };
    }
    window.ProStartClick();
    EXPECT_EQ(window.LastEnd(), ProgramUpdateEnd::kPortFailure) << after_switch;
    EXPECT_EQ(ui.messages, Strings{after_switch ? "Abbruch: Fehler bei der Übertragung des "
                                                  "Programms!"
                                                : kNoConnection})
        << after_switch;
    EXPECT_FALSE(due.IsOpen());
    EXPECT_TRUE(window.ProStart.enabled && window.proEnd.enabled && window.ChPro.enabled);
  }
}

// The KV III window touches its port first for the switch-over: a failure there is a failed
// transfer, never the connection text.
TEST(ProgramUpdatePortFailures, Kv3HasNoneBeforeTheSwitchOver) {
  test::TempDir dir;
  dir.Write("kv3.pr3", Kv3File());
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  Settings settings;
  test::FakeComm due(clock);
  SimDevice device(*ParseSimName("sim:KV3"));
  SimPort test_port(device, clock);
  Verbindungstest verbindungstest(test_port, settings, clock, ui);
  test::ChooserStub chooser(settings);
  chooser.answer = dir.File("kv3.pr3");
  UpdateproKv3 window(due, settings, clock, ui, verbindungstest, chooser);
  window.ChPro.checked = true;
  window.ChProClick();
  due.open_failures = 1;
  window.ProStartClick();
  EXPECT_EQ(window.LastEnd(), ProgramUpdateEnd::kPortFailure);
  EXPECT_EQ(ui.messages, Strings{"Abbruch: Fehler bei der Übertragung des Programms!"});
  EXPECT_TRUE(due.Writes().empty());
  EXPECT_FALSE(due.IsOpen());
  EXPECT_TRUE(window.ProStart.enabled && window.proEnd.enabled && window.ChPro.enabled);
}

TEST(ProgramUpdateCloseBox, IsIgnoredWhileARunGoes) {
  Bench<UpdateproKv3> b("sim:KV3", Kv3File(), "kv3.pr3");
  ASSERT_TRUE(b.Load());
  int pressed = 0;
  b.ui.on_yield = [&] {
    if (b.window.Pages.value == 100 && pressed++ == 0) {
      b.window.CloseBox();
    }
  };
  EXPECT_EQ(b.Run(), ProgramUpdateEnd::kSucceeded);
  EXPECT_GT(pressed, 0);
  EXPECT_FALSE(b.window.CloseRequested());
  b.window.CloseBox();
  EXPECT_TRUE(b.window.CloseRequested());
}

}  // namespace
}  // namespace kv
