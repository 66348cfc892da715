/*
 * Runs the modem window's logic with no real window, port or waiting: a test puts text in the
 * boxes, calls a send method or button handler, and compares message boxes, written bytes, traffic
 * box and button states. The fake port plays scripted answers and records events, and the window's
 * sleeps move the fake clock. A fresh fixture per test holds the port, clock, settings and UI
 * recorder. Boxes are filled after Show, because showing the window empties them. A send has two
 * steps: the call S and, once A has come back, the message itself.
 */
#include "modem/modem.h"

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "modem/modem_texts.h"

#include "link/scripted_peer.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"
#include "support/window_rig.h"

namespace kv {
namespace {

using test::Answer;
using test::FakeClock;
using test::FakeComm;
using test::Lines;
using test::RecordingUi;
using test::Script;

// The expected texts are spelled out here, so a changed wording in the window fails the tests.
const char* const kNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";
// Shown when the exchange gives up: silence or garbage after the call, or silence after the
// message. kNotAccepted then follows as a second box. An R or garbage after the message brings
// kNotAccepted alone.
const char* const kEngineRefused = "Modem antwortet nicht oder falsch: Prozedur abgebrochen!";
const char* const kAkz = "Das Feld AKZ muss drei Ziffern enthalten!";
const char* const kDatum = "Das Feld Datum muss sechs Ziffern enthalten!";
const char* const kUhrzeit = "Das Feld Uhrzeit muss vier Ziffern enthalten!";
const char* const kMst = "Das Feld MST-Nr. muss acht Ziffern enthalten!";
// The field texts that begin with "Warnung" do not stop a send: 16777216 is reported here and
// still goes out. The other field texts end the attempt before a byte is written.
const char* const kMstRange = "Warnung: Wertebereichsüberschreitung MST-Nr. (00000000...16777215)!";
const char* const kPar = "Das Feld Parameter muss vier Ziffern enthalten!";
const char* const kParRange = "Warnung: Wertebereichsüberschreitung Parameter (0000...0999)!";
const char* const kBewLong = "Bewertungszeichen zu lang!";
const char* const kBewWrong =
    "Warnung: Falsches Bewertungszeichen (keines oder s, f, ?, T,# oder leer)!";
const char* const kMew =
    "Das Feld Messwert muss ein Vorzeichen und 4 Ziffern enthalten (. und # sind erlaubt)!";

// One Answer belongs to one write of the window and may hold several pieces, each with its text
// and delay. {kA, kA} therefore answers the call and the message, while {kA} leaves the message
// without an answer.
const Answer kA = {{"A", 0.01}};

using ModemRig = test::WindowRig<Modem>;

// The rig is a base class, so it is built before the members below and destroyed after them. The
// references comm and modem stay valid for the whole test because the rig owns both objects.
class ModemTest : public ::testing::Test, protected ModemRig {
 protected:
  ModemTest()
      : ModemRig([this](ModemRig& r) {
          // Make creates the fake port inside the rig and passes it to the window; Kept below
          // fetches the same object, so the tests see what the window writes.
          return std::make_unique<Modem>(r.Make<FakeComm>(r.clock), r.settings, r.clock, r.ui,
                                         [this](double seconds) {
                                           // This must not run while the rig is being built,
                                           // because sleeps gets its value 0 only after the base
                                           // class is complete. Advancing the clock is what lets a
                                           // wait in the window come to an end.
                                           ++sleeps;
                                           clock.Advance(seconds);
                                         });
        }),
        comm(Kept<FakeComm>()),
        modem(window) {
    // Set after the window has been constructed, so the window has to take these values no earlier
    // than Show for the line to open as 4800,E,7,1 on port 2.
    settings.BaudRate = "4800";
    settings.Parity = "E";
    settings.ComPort = "2";
  }

  // A modem that takes the call and the message.
  void Accepting() { Script(comm, {kA, kA}); }
  // Brings the window to the state a user meets: port opened, boxes empty, send buttons on if the
  // opening worked. Calling it again on the same object opens the port again.
  void Show() {
    modem.Load();
    modem.Activate();
  }
  // Assigns the text directly, without calling the Change methods. A test about the default button
  // has to call those itself.
  void FillClock(std::string akz, std::string dat, std::string uhr) {
    modem.TAKZ.text = std::move(akz);
    modem.TDAT.text = std::move(dat);
    modem.TUHR.text = std::move(uhr);
  }
  void FillValue(std::string mst, std::string par, std::string bew, std::string mew) {
    modem.TMST.text = std::move(mst);
    modem.TPAR.text = std::move(par);
    modem.TBEW.text = std::move(bew);
    modem.TMEW.text = std::move(mew);
  }
  // Counts events by kind since the last events.clear(). A DTR pulse, for example, counts as two
  // "dtr" events, one for low and one for high.
  int Count(const char* what) const {
    int n = 0;
    for (const auto& e : comm.events) {
      n += e.what == what;
    }
    return n;
  }
  // Goes through all eight boxes instead of stopping at the first hit, so a window that sets a new
  // focus without clearing the old one fails here. Returns nullptr when none of them has the
  // focus.
  const TextBox* Focused() const {
    const TextBox* found = nullptr;
    for (const TextBox* box : {&modem.TAKZ, &modem.TDAT, &modem.TUHR, &modem.TMST, &modem.TPAR,
                               &modem.TBEW, &modem.TMEW, &modem.datanz}) {
      if (box->has_focus) {
        EXPECT_EQ(found, nullptr) << "two boxes have the focus";
        found = box;
      }
    }
    return found;
  }

  FakeComm& comm;
  Modem& modem;
  // Counts waits made through the sleep callback, not the yields to the UI. The DTR tests use it
  // to tell a blocking wait from one that serves events.
  int sleeps = 0;
};

// The length must match in both directions: for 3, "12" is too short and "0123" too long. In UTF-8
// the three Arabic-Indic digits take six bytes, so that row is refused whether the length is taken
// in bytes or in characters.
TEST(ModemDigitFieldTest, CountsExactlyAndTakesOnlyDigits) {
  struct Case {
    const char* text;
    std::size_t n;
    bool expected;
  } const cases[] = {
      {"012", 3, true},  {"0930", 4, true},  {"", 1, false},    {"", 3, false},
      {"12", 3, false},  {"0123", 3, false}, {"01a", 3, false}, {" 12", 3, false},
      {"1.2", 3, false}, {"-12", 3, false},  {"+12", 3, false}, {"12345678", 8, true},
      {"١٢٣", 3, false},  // Arabic-Indic digits are not "0" to "9"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigitField(c.text, c.n), c.expected) << '"' << c.text << "\" " << c.n;
  }
}

TEST_F(ModemTest, ClockMessageGoesOutByteForByteAndIsAccepted) {
  Accepting();
  Show();
  FillClock("012", "181226", "0930");
  EXPECT_EQ(modem.BuildClockMessage(), "*012 181226 0930\r");
  // 17 bytes: the star, 3 digits, a blank, 6 digits, a blank, 4 digits and the carriage return, 1
  // + 3 + 1 + 6 + 1 + 4 + 1.
  EXPECT_EQ(modem.BuildClockMessage().size(), 17u);

  // Old text must be gone afterwards: a send starts with an empty traffic box, so the comparison
  // below finds the four lines of this exchange and nothing else.
  modem.datanz.text = "left from before";
  EXPECT_TRUE(modem.SendClock());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(comm.Writes(), (std::vector<std::string>{"S", "*012 181226 0930\r"}));
  EXPECT_EQ(Lines(modem.datanz.text),
            (std::vector<std::string>{"PC -> Modem  S", "PC <- Modem  A",
                                      "PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  A"}));
  // The window's line settings and port number, and the port stays open.
  EXPECT_EQ(comm.settings(), "4800,E,7,1");
  EXPECT_EQ(comm.port(), 2);
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(Count("close"), 0);
}

// The checks run in the order AKZ, Datum, Uhrzeit and end at the first failure. The row with three
// empty fields therefore expects one message, the one about AKZ, and not three.
TEST_F(ModemTest, ClockFieldsStopAtTheFirstWrongOneAndSendNothing) {
  struct Case {
    const char* akz;
    const char* dat;
    const char* uhr;
    const char* message;
  } const cases[] = {
      {"12", "181226", "0930", kAkz},
      {"01a", "181226", "0930", kAkz},
      {"", "", "", kAkz},
      {"0123", "181226", "0930", kAkz},
      {"012", "18122", "0930", kDatum},
      {"012", "18.12.26", "0930", kDatum},
      {"012", "181226", "930", kUhrzeit},
      {"012", "181226", "09:30", kUhrzeit},
  };
  Accepting();
  Show();
  for (const Case& c : cases) {
    ui.messages.clear();
    FillClock(c.akz, c.dat, c.uhr);
    EXPECT_FALSE(modem.SendClock()) << c.akz << "/" << c.dat << "/" << c.uhr;
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message})
        << c.akz << "/" << c.dat << "/" << c.uhr;
  }
  // The events are not cleared inside the loop, so this one check covers all rows, including the S
  // that would open an exchange.
  EXPECT_TRUE(comm.Writes().empty());
}

TEST_F(ModemTest, ValueMessageExampleNormalisesTheBoxesAndGoesOutByteForByte) {
  Accepting();
  Show();
  FillValue("00001234", "0017", "", "12.5");
  EXPECT_TRUE(modem.SendValue());
  EXPECT_TRUE(ui.messages.empty());
  // An empty rating becomes one blank, and a value without a sign gets a blank in its place, so
  // "12.5" turns into " 12.5". This keeps the message at a fixed length.
  EXPECT_EQ(modem.TBEW.text, " ");
  EXPECT_EQ(modem.TMEW.text, " 12.5");
  const std::string expected = "#00001234: 0017    12.5 \r";
  // 25 bytes: "#", 8 digits, ": ", 4 digits, a blank, the rating, a blank, 5 characters of value,
  // a blank and the carriage return, 1 + 8 + 2 + 4 + 1 + 1 + 1 + 5 + 1 + 1.
  EXPECT_EQ(expected.size(), 25u);
  // Built after the send on purpose of order: the message is read from the boxes, which SendValue
  // has normalised by now.
  EXPECT_EQ(modem.BuildValueMessage(), expected);
  EXPECT_EQ(comm.Writes(), (std::vector<std::string>{"S", expected}));
  EXPECT_EQ(Focused(), &modem.TMST);
}

// Each row: the four boxes, the messages in order, what goes out ("" for nothing), the boxes
// afterwards and where the focus is (nullptr: where it was, on TAKZ).
struct ValueCase {
  const char* name;
  const char* mst;
  const char* par;
  const char* bew;
  const char* mew;
  std::vector<std::string> messages;
  // Also gives the expected return value: an empty text means that SendValue stops and returns
  // false.
  std::string sent;
  // Checked for stopped rows too. If the stop comes from an earlier field, the value keeps its
  // typed form "12.5"; if the value itself is at fault, it has already been normalised, as "10000"
  // to " 10000".
  const char* bew_after;
  const char* mew_after;
  // A pointer to member names the box without needing a window, so the table can be written before
  // a row is applied to modem.
  TextBox Modem::*focus;
};

// The fields are checked in the order MST, parameter, rating, value; a warning lets the next check
// run, a stop does not. For the value, a trailing blank goes first, then a missing sign is filled
// with a blank, and the result must have five characters: "12.5 " becomes " 12.5" and passes,
// "10000" becomes " 10000" with six and stops.
TEST_F(ModemTest, ValueChecksStopWarnAndNormaliseAsTheRulesSay) {
  const ValueCase cases[] = {
      {"trailing blank after -12.5 removed",
       "00001234",
       "0017",
       "s",
       "-12.5 ",
       {},
       "#00001234: 0017 s -12.5 \r",
       "s",
       "-12.5",
       &Modem::TMST},
      {"value with a trailing blank and no sign",
       "00001234",
       "0017",
       "f",
       "12.5 ",
       {},
       "#00001234: 0017 f  12.5 \r",
       "f",
       " 12.5",
       &Modem::TMST},
      {"hash and points are allowed",
       "00000001",
       "0999",
       "#",
       "1#.#",
       {},
       "#00000001: 0999 #  1#.# \r",
       "#",
       " 1#.#",
       &Modem::TMST},
      {"10000 is six characters after the blank",
       "00001234",
       "0017",
       "s",
       "10000",
       {kMew},
       "",
       "s",
       " 10000",
       &Modem::TMEW},
      {"empty value stays empty", "00001234", "0017", "s", "", {kMew}, "", "s", "", &Modem::TMEW},
      {"a plus is no sign",
       "00001234",
       "0017",
       "s",
       "+12.5",
       {kMew},
       "",
       "s",
       " +12.5",
       &Modem::TMEW},
      {"a letter among the digits; the focus stays",
       "00001234",
       "0017",
       "s",
       "-12a5",
       {kMew},
       "",
       "s",
       "-12a5",
       nullptr},
      {"point number above 16777215 is warned and sent",
       "16777216",
       "0017",
       "s",
       "12.5",
       {kMstRange},
       "#16777216: 0017 s  12.5 \r",
       "s",
       " 12.5",
       &Modem::TMST},
      {"parameter above 999 is warned and sent",
       "00001234",
       "1000",
       "s",
       "12.5",
       {kParRange},
       "#00001234: 1000 s  12.5 \r",
       "s",
       " 12.5",
       &Modem::TMST},
      {"rating x is warned and sent",
       "00001234",
       "0017",
       "x",
       "12.5",
       {kBewWrong},
       "#00001234: 0017 x  12.5 \r",
       "x",
       " 12.5",
       &Modem::TMST},
      {"one umlaut is one character: warned and sent in code page 1252",
       "00001234",
       "0017",
       "ä",
       "12.5",
       {kBewWrong},
       "#00001234: 0017 \xE4  12.5 \r",
       "ä",
       " 12.5",
       &Modem::TMST},
      {"all three warnings in order, then sent",
       "99999999",
       "9999",
       "x",
       "-0.01",
       {kMstRange, kParRange, kBewWrong},
       "#99999999: 9999 x -0.01 \r",
       "x",
       "-0.01",
       &Modem::TMST},
      {"warnings, then a stop: nothing sent",
       "99999999",
       "9999",
       "q",
       "1",
       {kMstRange, kParRange, kBewWrong, kMew},
       "",
       "q",
       " 1",
       &Modem::TMEW},
      {"point number of seven digits",
       "1234567",
       "0017",
       "s",
       "12.5",
       {kMst},
       "",
       "s",
       "12.5",
       &Modem::TMST},
      {"point number with a letter",
       "0000123a",
       "0017",
       "s",
       "12.5",
       {kMst},
       "",
       "s",
       "12.5",
       &Modem::TMST},
      {"parameter of two digits",
       "00001234",
       "17",
       "s",
       "12.5",
       {kPar},
       "",
       "s",
       "12.5",
       &Modem::TPAR},
      {"range warning, then the parameter stops",
       "16777216",
       "17",
       "s",
       "12.5",
       {kMstRange, kPar},
       "",
       "s",
       "12.5",
       &Modem::TPAR},
      {"two rating characters",
       "00001234",
       "0017",
       "ss",
       "12.5",
       {kBewLong},
       "",
       "ss",
       "12.5",
       &Modem::TBEW},
  };
  Script(comm, {});
  Show();
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    comm.events.clear();
    // The modem of this row takes the call and the message.
    Script(comm, {kA, kA});
    FillValue(c.mst, c.par, c.bew, c.mew);
    // The row before may have left the focus on a value box. Starting from TAKZ, which SendValue
    // does not check, shows whether the focus was moved or left alone.
    modem.TAKZ.has_focus = true;
    modem.TMST.has_focus = modem.TPAR.has_focus = modem.TBEW.has_focus = false;
    modem.TMEW.has_focus = false;

    const bool accepted = modem.SendValue();
    EXPECT_EQ(ui.messages, c.messages);
    // Holds because the scripted modem answers A to both writes, so whatever goes out is also
    // accepted.
    EXPECT_EQ(accepted, !c.sent.empty());
    if (c.sent.empty()) {
      EXPECT_TRUE(comm.Writes().empty());
    } else {
      // The expected text holds the bytes on the line, not UTF-8. The umlaut is two bytes in the
      // box but must leave as the single byte E4.
      EXPECT_EQ(comm.Writes(), (std::vector<std::string>{"S", c.sent}));
    }
    EXPECT_EQ(modem.TBEW.text, c.bew_after);
    EXPECT_EQ(modem.TMEW.text, c.mew_after);
    // The member access in c.focus binds tighter than .*, so this picks the box of modem that the
    // row names.
    EXPECT_EQ(Focused(), c.focus == nullptr ? &modem.TAKZ : &(modem.*c.focus));
  }
}

// The modem's answers to the call and the message, and the messages the window shows.
TEST_F(ModemTest, EveryAnswerButAIsNotAccepted) {
  struct Case {
    const char* name;
    std::deque<Answer> script;
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    std::vector<std::string> writes;
  } const cases[] = {
      {"silent modem",
       {},
       {kEngineRefused, kNotAccepted},
       {"PC -> Modem  S", "PC -> Modem  S", "PC -> Modem  S", "PC -> Modem  N"},
       {"S", "S", "S", "N"}},
      {"garbage to the call",
       {{{"X?#", 0.01}}},
       {kEngineRefused, kNotAccepted},
       {"PC -> Modem  S", "PC <- Modem  X?#", "PC -> Modem  N"},
       {"S", "N"}},
      {"silent after the message: only the box, nothing sent",
       {kA},
       {kEngineRefused, kNotAccepted},
       {"PC -> Modem  S", "PC <- Modem  A", "PC -> Modem  *012 181226 0930<CR>"},
       {"S", "*012 181226 0930\r"}},
      {"R ends it quietly",
       {kA, {{"R", 0.01}}},
       {kNotAccepted},
       {"PC -> Modem  S", "PC <- Modem  A", "PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  R"},
       {"S", "*012 181226 0930\r"}},
      {"garbage to the message",
       {kA, {{"X?#", 0.01}}},
       {kNotAccepted},
       {"PC -> Modem  S", "PC <- Modem  A", "PC -> Modem  *012 181226 0930<CR>",
        "PC <- Modem  X?#"},
       {"S", "*012 181226 0930\r"}},
      {"N then A is accepted",
       {kA, {{"N", 0.01}, {"A", 0.5}}},
       {},
       {"PC -> Modem  S", "PC <- Modem  A", "PC -> Modem  *012 181226 0930<CR>", "PC <- Modem  N",
        "PC <- Modem  A"},
       {"S", "*012 181226 0930\r"}},
  };
  Show();
  // Filled once for all rows: a send leaves the clock fields as they are, whether it succeeds or
  // fails.
  FillClock("012", "181226", "0930");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    comm.events.clear();
    Script(comm, c.script);
    // An empty message list stands for success, so a row needs no separate field for the result.
    EXPECT_EQ(modem.SendClock(), c.messages.empty());
    EXPECT_EQ(ui.messages, c.messages);
    EXPECT_EQ(Lines(modem.datanz.text), c.lines);
    EXPECT_EQ(comm.Writes(), c.writes);
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(Count("close"), 0);
    // The window is usable again.
    EXPECT_TRUE(modem.Command2.enabled && modem.Command3.enabled && modem.Command4.enabled);
  }
}

TEST_F(ModemTest, ValueNotAcceptedShowsTheWindowsMessageAfterTheEngines) {
  // The single A answers the call, so the value message goes out and meets silence.
  Script(comm, {kA});
  Show();
  FillValue("00001234", "0017", "s", "12.5");
  EXPECT_FALSE(modem.SendValue());
  EXPECT_EQ(ui.messages, (std::vector<std::string>{kEngineRefused, kNotAccepted}));
}

TEST_F(ModemTest, AFailingLineDuringTheExchangeIsReportedAndThePortKept) {
  Script(comm, {kA, kA});
  Show();
  FillClock("012", "181226", "0930");
  // Writes are counted from 0: S is number 0 and gets its answer, the message is number 1 and
  // fails. The port's own text then takes the place of kEngineRefused.
  comm.fail_write_at = 1;  // the message itself
  EXPECT_FALSE(modem.SendClock());
  EXPECT_EQ(ui.messages,
            (std::vector<std::string>{"COM2: lässt sich nicht öffnen!", kNotAccepted}));
  EXPECT_EQ(Count("close"), 0);
}

TEST_F(ModemTest, ButtonsAreOffWhileTheExchangeRunsAndTheCloseBoxWaits) {
  Accepting();
  Show();
  FillClock("012", "181226", "0930");
  bool any_on = false;
  int yields = 0;
  // Plays a user who presses the close box at each yield during the exchange. The button states
  // are gathered here because they are on again by the time SendClock returns.
  ui.on_yield = [&] {
    ++yields;
    any_on = any_on || modem.Command1.enabled || modem.Command2.enabled || modem.Command3.enabled ||
             modem.Command4.enabled || modem.Command5.enabled;
    modem.CloseBox();
  };
  EXPECT_TRUE(modem.SendClock());
  // The callback refers to local variables of this test, so it is removed before they go out of
  // scope.
  ui.on_yield = nullptr;
  // Without a yield the checks below would pass without having looked at a button.
  EXPECT_GT(yields, 0);
  EXPECT_FALSE(any_on);
  // A close box pressed during the exchange is not carried out afterwards either: the window stays
  // open with its port.
  EXPECT_FALSE(modem.CloseRequested());
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_TRUE(modem.Command1.enabled && modem.Command2.enabled && modem.Command5.enabled);
}

TEST_F(ModemTest, PortOpensAtLoadAndClosesOnlyWithVerlassenOrTheCloseBox) {
  Accepting();
  Show();
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(Count("open"), 1);
  EXPECT_TRUE(ui.messages.empty());
  modem.Command5Click();
  EXPECT_TRUE(comm.IsOpen());
  modem.Command1Click();
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_TRUE(modem.CloseRequested());

  // Shown again: opened again, with empty fields and an empty traffic box (nothing of the last
  // showing passes for what is to be sent now); the close box closes it as Verlassen does.
  FillValue("00001234", "0017", "s", "12.5");
  modem.datanz.text = "PC -> Modem  S";
  // Drops the request left by Command1Click, so that the check at the end speaks for the close box
  // alone.
  modem.ClearClose();
  Show();
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(Count("open"), 2);
  EXPECT_EQ(modem.TMST.text, "");
  EXPECT_EQ(modem.TMEW.text, "");
  EXPECT_EQ(modem.datanz.text, "");
  modem.CloseBox();
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_TRUE(modem.CloseRequested());
}

TEST_F(ModemTest, APortThatCannotBeOpenedIsReportedAndNothingCanBeSent) {
  // One failure is used up by the first Show; the second Show below then opens the port without
  // further setup.
  comm.open_failures = 1;
  Accepting();
  Show();
  const std::string text =
      "COM2: lässt sich nicht öffnen!\r\n"
      "Ohne geöffnete Schnittstelle kann nichts an das Modem gesendet werden.";
  EXPECT_EQ(ui.messages, std::vector<std::string>{text});
  EXPECT_EQ(modem.datanz.text, text);
  EXPECT_FALSE(modem.Command2.enabled);
  EXPECT_FALSE(modem.Command3.enabled);
  EXPECT_FALSE(modem.Command4.enabled);
  EXPECT_FALSE(modem.Command5.enabled);
  EXPECT_TRUE(modem.Command1.enabled);

  FillClock("012", "181226", "0930");
  // The fields are valid, so a refusal can only come from the closed port. The methods are called
  // directly, which shows that they refuse by themselves and do not rely on the buttons being off.
  FillValue("00001234", "0017", "s", "12.5");
  EXPECT_FALSE(modem.SendClock());
  EXPECT_FALSE(modem.SendValue());
  EXPECT_FALSE(modem.DtrPulse());
  EXPECT_TRUE(comm.Writes().empty());
  EXPECT_EQ(Count("dtr"), 0);
  modem.Command1Click();
  EXPECT_TRUE(modem.CloseRequested());

  // The next time the port is free again and sending is offered.
  modem.ClearClose();
  ui.messages.clear();
  Show();
  EXPECT_TRUE(ui.messages.empty());
  // The box no longer says the port cannot be opened, and the fields start empty.
  EXPECT_EQ(modem.datanz.text, "");
  for (const TextBox* box : {&modem.TAKZ, &modem.TDAT, &modem.TUHR, &modem.TMST, &modem.TPAR,
                             &modem.TBEW, &modem.TMEW}) {
    EXPECT_EQ(box->text, "");
  }
  EXPECT_TRUE(modem.Command2.enabled && modem.Command3.enabled && modem.Command4.enabled);
  FillClock("012", "181226", "0930");
  EXPECT_TRUE(modem.SendClock());
}

TEST_F(ModemTest, DtrPulseHoldsTheLineLowForASecondWithoutServingEventsThenShowsTheText) {
  Script(comm, {});
  Show();
  modem.datanz.text = "PC -> Modem  S";
  // The modem talks once DTR is back: two lines, then silence.
  comm.Deliver("RLX-Modem bereit\r", 1.2);
  comm.Deliver("Kanal 1\r", 1.7);
  int yields_while_low = 0;
  // Walks back to the latest DTR event; "0" means the line is low at this moment. Yields before
  // the pulse find no such event and yields after it find "1", so neither is counted.
  ui.on_yield = [&] {
    for (auto it = comm.events.rbegin(); it != comm.events.rend(); ++it) {
      if (it->what == "dtr") {
        yields_while_low += it->data == "0";
        break;
      }
    }
  };
  const double start = clock.Now();
  EXPECT_TRUE(modem.DtrPulse());
  ui.on_yield = nullptr;

  std::vector<FakeComm::Event> dtr;
  for (const auto& e : comm.events) {
    if (e.what == "dtr") {
      dtr.push_back(e);
    }
  }
  ASSERT_EQ(dtr.size(), 2u);
  EXPECT_EQ(dtr[0].data, "0");
  EXPECT_EQ(dtr[1].data, "1");
  EXPECT_GE(dtr[1].time - dtr[0].time, 1.0);
  EXPECT_LT(dtr[1].time - dtr[0].time, 1.01);
  // Together with the next check: the second with DTR low passes in the sleep callback, without a
  // yield to the UI.
  EXPECT_GT(sleeps, 0);
  EXPECT_EQ(yields_while_low, 0);
  EXPECT_TRUE(comm.Writes().empty());
  EXPECT_EQ(Lines(modem.datanz.text), (std::vector<std::string>{"PC <- Modem  RLX-Modem bereit<CR>",
                                                                "PC <- Modem  Kanal 1<CR>"}));
  // It ends one second after the last text.
  EXPECT_NEAR(clock.Now() - start, 2.7, 0.01);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(comm.IsOpen());
}

TEST_F(ModemTest, DtrPulseWithASilentModemEmptiesTheBoxAndReportsNothingReceived) {
  Script(comm, {});
  Show();
  modem.datanz.text = "old";
  // False means that no text came, which is not treated as an error: DTR still goes low and high
  // again, and no box appears.
  EXPECT_FALSE(modem.DtrPulse());
  EXPECT_EQ(modem.datanz.text, "");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Count("dtr"), 2);
}

TEST_F(ModemTest, DtrRefusedByThePortNamesDtrSendsNothingAndLeavesTheWindowUsable) {
  Accepting();
  Show();
  // Stays set to the end of the test, so the later SendClock also shows that sending does not
  // depend on DTR.
  comm.fail_dtr = true;
  EXPECT_FALSE(modem.DtrPulse());
  EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(modem_texts::kDtrRefused)});
  EXPECT_NE(ui.messages[0].find("DTR"), std::string::npos);
  EXPECT_TRUE(comm.Writes().empty());
  // The refusal is noticed before the wait, so the user does not sit through the second for
  // nothing.
  EXPECT_EQ(sleeps, 0);
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_TRUE(modem.Command1.enabled && modem.Command2.enabled && modem.Command3.enabled &&
              modem.Command4.enabled && modem.Command5.enabled);

  ui.messages.clear();
  FillClock("012", "181226", "0930");
  EXPECT_TRUE(modem.SendClock());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ModemTest, CloseBoxWhileAChattyModemTalksEndsThePulseAndLeaves) {
  Script(comm, {});
  Show();
  // The lines arrive from 1.5 to 101.0 at intervals of 0.5. That is shorter than the second of
  // silence that ends the pulse, so without the close box it would run past 101.
  for (int i = 1; i <= 200; ++i) {
    comm.Deliver("Zeile\r", 1.0 + 0.5 * i);
  }
  int yields = 0;
  ui.on_yield = [&] {
    // The comparison with 20 makes the close box come once, in the middle of the talk. Unlike
    // during an exchange, it takes effect here.
    if (++yields == 20) {
      modem.CloseBox();
    }
  };
  modem.DtrPulse();
  ui.on_yield = nullptr;
  EXPECT_TRUE(modem.CloseRequested());
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_LT(clock.Now(), 20.0);
}

TEST_F(ModemTest, Command3BecomesTheDefaultOnceAValueFieldChangesUntilShownAgain) {
  Accepting();
  Show();
  EXPECT_FALSE(modem.Command3.is_default);
  modem.TMEWChange();
  EXPECT_TRUE(modem.Command3.is_default);
  FillClock("012", "181226", "0930");
  // Sending must not take the default away from Command3; showing the window again does.
  modem.SendClock();
  EXPECT_TRUE(modem.Command3.is_default);
  modem.Command1Click();
  modem.ClearClose();
  Show();
  EXPECT_FALSE(modem.Command3.is_default);
  Modem& shown = modem;
  for (void (Modem::*change)() :
       {&Modem::TMSTChange, &Modem::TPARChange, &Modem::TBEWChange, &Modem::TMEWChange}) {
    // Set back before each call, so that each of the four handlers has to make Command3 the
    // default by itself.
    modem.Command3.is_default = false;
    (shown.*change)();
    EXPECT_TRUE(modem.Command3.is_default);
  }
}

TEST_F(ModemTest, Command5DoesNothing) {
  Accepting();
  Show();
  FillClock("012", "181226", "0930");
  modem.datanz.text = "as it was";
  // Compares the number of all port events, not just the writes, so an open, a close or a DTR
  // change would show up too.
  const auto events = comm.events.size();
  modem.Command5Click();
  EXPECT_EQ(comm.events.size(), events);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(modem.datanz.text, "as it was");
  EXPECT_FALSE(modem.CloseRequested());
}

}  // namespace
}  // namespace kv
