/*
 * Checks the exchange window against a scripted device: what the buttons send, which entries are
 * refused, how a reply gets into the value box `mewanz` and the traffic box `datanz`, and how a
 * measuring-point table supplies names for the values. A query test sets the reply, presses a
 * button and compares the requests, the messages and the boxes. What has to happen in the middle
 * of a query or of loading hangs on `on_yield`, which runs while the click is still at work. Names
 * are put in when values are shown, so a table has to be loaded before that moment.
 */
#include "exchange/datenaustausch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "exchange/exchange_texts.h"
#include "exchange_rig.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::ExchangeRig;

// Line ends are put around both the log and the line sought, so that only a whole line matches,
// the first and the last included: "PC -> KV  A" is not found in "PC -> KV  AB".
bool HasLine(const std::string& log, const std::string& line) {
  const std::string text = "\r\n" + log + "\r\n";
  return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

// Contents of the three entry fields, in the order office code, parameter, measuring point; the
// tables below rely on this order.
struct Fields {
  const char* akz;
  const char* par;
  const char* mst;
};

void Fill(Datenaustausch& w, const Fields& f) {
  w.AKZ.text = f.akz;
  w.Par.text = f.par;
  w.MST.text = f.mst;
}

TEST(Datenaustausch, CheckDigits) {
  struct Case {
    const char* text;
    std::size_t n;
    bool ok;
  };
  // An empty text passes for a required length of three, otherwise the length must fit and every
  // character must be a digit. "-123" has the four characters asked for but fails on its sign.
  // Since empty passes, a query that needs a field has to test for that separately.
  const Case cases[] = {{"", 3, true},         {"123", 3, true},      {"12", 3, false},
                        {"1234", 3, false},    {"1a3", 3, false},     {"1 3", 3, false},
                        {"00004711", 8, true}, {"0000471", 8, false}, {"-123", 4, false},
                        {"ü12", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Datenaustausch::CheckDigits(c.text, c.n), c.ok);
  }
}

TEST(Datenaustausch, RequestsOfTheQueryButtons) {
  struct Case {
    const char* what;
    Fields fields;
    // A pointer to the click method lets one loop press different buttons.
    void (Datenaustausch::*click)();
    const char* request;
    // True if the window reads on until the end frame "E". That is so for the collective query and
    // for J unless both point and parameter are given; Z and T stop after one frame.
    bool multi_frame;
    // True if the notice about the office code is expected, which is the case when a Z or J query
    // has both an office code and a point.
    bool notice;
  };
  const Case cases[] = {
      {"Z without office code",
       {"", "0100", "00004711"},
       &Datenaustausch::Abruf_YClick,
       "Z    00004711: 0100\r",
       false,
       false},
      {"Z with office code",
       {"123", "0100", "00004711"},
       &Datenaustausch::Abruf_YClick,
       "Z123 00004711: 0100\r",
       false,
       true},
      {"J point only",
       {"", "", "00004711"},
       &Datenaustausch::EinzelabrufClick,
       "J    00004711:     \r",
       true,
       false},
      {"J point and parameter",
       {"", "0100", "00004711"},
       &Datenaustausch::EinzelabrufClick,
       "J    00004711: 0100\r",
       false,
       false},
      {"J office code only",
       {"123", "", ""},
       &Datenaustausch::EinzelabrufClick,
       "J123               \r",
       true,
       false},
      {"J office code and point",
       {"123", "", "00004711"},
       &Datenaustausch::EinzelabrufClick,
       "J123 00004711:     \r",
       true,
       true},
      {"J parameter only",
       {"", "0100", ""},
       &Datenaustausch::EinzelabrufClick,
       "J              0100\r",
       true,
       false},
      {"J office code and parameter",
       {"123", "0100", ""},
       &Datenaustausch::EinzelabrufClick,
       "J123           0100\r",
       true,
       false},
      {"J all three",
       {"123", "0100", "00004711"},
       &Datenaustausch::EinzelabrufClick,
       "J123 00004711: 0100\r",
       false,
       true},
      {"Sammelabruf", {"12", "x", ""}, &Datenaustausch::SammelabrufClick, "P", true, false},
      {"Zeitabruf", {"12", "x", ""}, &Datenaustausch::ZeitabrufClick, "T", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExchangeRig rig;
    // Two frames and the end frame in one piece: a single-frame request takes only the first.
    rig.reply = [](const std::string&) {
      return std::string("x00004711: 0100 g 12.34 \r00004712: 0100 g 56.78 \rE\r");
    };
    Fill(rig.window, c.fields);
    (rig.window.*c.click)();
    // The collective and the time query go out as a bare letter although the fields hold "12" and
    // "x", which the other buttons would refuse.
    ASSERT_EQ(rig.requests, std::vector<std::string>{c.request});
    if (c.request[0] == 'Z' || c.request[0] == 'J') {
      // The length is fixed: letter 1, office code 3, blank 1, point 8, colon and blank 2,
      // parameter 4, carriage return 1, together 20. An empty field is filled with blanks, and
      // without a point the colon becomes a blank too.
      EXPECT_EQ(std::string(c.request).size(), 20u);
    }
    // The end frame was in the reply in any case; whether it reaches the log shows whether the
    // window went on reading.
    EXPECT_EQ(HasLine(rig.window.datanz.text, "PC <- KV  E<CR>"), c.multi_frame);
    EXPECT_TRUE(HasLine(rig.window.datanz.text, "PC -> KV  A"));
    const std::vector<std::string> notice{std::string(exchange_texts::kAkzNotice)};
    EXPECT_EQ(rig.ui.messages, c.notice ? notice : std::vector<std::string>{});
    EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kAnswered);
  }
}

// The fields are checked in the order office code, parameter, point, and the first wrong one gives
// the one message. The cases with several wrong entries pin this order down: "1", "x", "y"
// complains of the office code, "", "x", "y" of the parameter.
TEST(Datenaustausch, RefusedFieldsSendNothing) {
  struct Case {
    const char* what;
    Fields fields;
    void (Datenaustausch::*click)();
    std::string_view message;
  };
  const Case cases[] = {
      {"Z without parameter",
       {"", "", "00004711"},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kZFieldsMissing},
      {"Z without point",
       {"123", "0100", ""},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kZFieldsMissing},
      {"Z office code of two digits",
       {"12", "0100", "00004711"},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kAkzWrong},
      {"Z parameter with a letter",
       {"", "01a0", "00004711"},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kParWrong},
      {"Z point of seven digits",
       {"", "0100", "0004711"},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kMstWrong},
      {"Z office code checked first",
       {"1", "x", "y"},
       &Datenaustausch::Abruf_YClick,
       exchange_texts::kAkzWrong},
      {"J all empty",
       {"", "", ""},
       &Datenaustausch::EinzelabrufClick,
       exchange_texts::kJFieldsMissing},
      {"J office code of four digits",
       {"1234", "", ""},
       &Datenaustausch::EinzelabrufClick,
       exchange_texts::kAkzWrong},
      {"J parameter of five digits",
       {"", "01000", ""},
       &Datenaustausch::EinzelabrufClick,
       exchange_texts::kParWrong},
      {"J point with a blank",
       {"", "0100", "0000 711"},
       &Datenaustausch::EinzelabrufClick,
       exchange_texts::kMstWrong},
      {"J parameter before point",
       {"", "x", "y"},
       &Datenaustausch::EinzelabrufClick,
       exchange_texts::kParWrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExchangeRig rig;
    Fill(rig.window, c.fields);
    (rig.window.*c.click)();
    EXPECT_EQ(rig.ui.messages, std::vector<std::string>{std::string(c.message)});
    // The refusal comes before the line is used at all: no event was recorded on the port.
    EXPECT_TRUE(rig.due.events.empty());
    EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kNotSent);
    // The entries stay as typed, so that the user can correct them, and the button can be pressed
    // again at once.
    EXPECT_EQ(rig.window.AKZ.text, c.fields.akz);
    EXPECT_EQ(rig.window.Par.text, c.fields.par);
    EXPECT_EQ(rig.window.MST.text, c.fields.mst);
    EXPECT_TRUE(rig.window.Abruf_Y.enabled);
  }
}

TEST(Datenaustausch, AbrufZShowsOnlyTheFirstEntryAfterTheNotice) {
  ExchangeRig rig;
  rig.reply = [](const std::string&) { return std::string("x00004711: 0100 g 12.34 MEHR\r"); };
  // An entry is the point's eight digits followed by a name of five characters, padded with
  // blanks: "00004711" and "Tank ".
  rig.window.PointNames = "00004711Tank ";
  Fill(rig.window, {"123", "0100", "00004711"});
  rig.window.Abruf_YClick();
  EXPECT_EQ(rig.ui.messages, std::vector<std::string>{std::string(exchange_texts::kAkzNotice)});
  EXPECT_EQ(rig.requests.size(), 1u);
  // The leading "x" is dropped and the entry ends after 23 characters, which cuts off "MEHR". The
  // name with three blanks before it takes the eight places of the number, so the columns stay
  // aligned.
  EXPECT_EQ(rig.window.mewanz.text, "   Tank : 0100 g 12.34 |");
}

TEST(Datenaustausch, ButtonsDuringAndAfterAQuery) {
  ExchangeRig rig;
  rig.reply = [](const std::string&) { return std::string("x00000001: 0100 g 00.01 \rE\r"); };
  bool seen_busy = false;
  rig.ui.on_yield = [&] {
    // The checks run inside the click, while the query waits. `seen_busy` proves afterwards that
    // they ran at all; without it a query that did not yield would pass unchecked.
    if (rig.window.Busy()) {
      seen_busy = true;
      Datenaustausch& w = rig.window;
      // Abort belongs to the disabled ones too, as a single query cannot be broken off; loading a
      // table stays possible.
      for (const Button* b : {&w.Zeitabruf, &w.Sammelabruf, &w.Verlassen, &w.Abruf_Y,
                              &w.Zyklischer_Abruf, &w.Einzelabruf, &w.Abbruch}) {
        EXPECT_FALSE(b->enabled) << b->caption;
      }
      EXPECT_TRUE(w.duemstwal.enabled);
      // The close box does not close the window under a running query.
      w.CloseBox();
      EXPECT_FALSE(w.CloseRequested());
    }
  };
  rig.window.SammelabrufClick();
  EXPECT_TRUE(seen_busy);
  EXPECT_FALSE(rig.window.Busy());
  for (const Button* b :
       {&rig.window.Zeitabruf, &rig.window.Sammelabruf, &rig.window.Verlassen, &rig.window.Abruf_Y,
        &rig.window.Zyklischer_Abruf, &rig.window.Einzelabruf}) {
    EXPECT_TRUE(b->enabled) << b->caption;
  }
  EXPECT_FALSE(rig.window.Abbruch.enabled);
  EXPECT_TRUE(rig.window.AKZ.has_focus);
  EXPECT_EQ(rig.window.mewanz.text, "00000001: 0100 g 00.01 |");
}

TEST(Datenaustausch, ZeitabrufShowsTheTimeInTheLogOnly) {
  ExchangeRig rig;
  rig.reply = [](const std::string&) { return std::string("T18.12.26 12:00:00\r"); };
  // Old values make it visible that the time query leaves the value box alone, unlike the
  // collective query, which empties it even when it fails.
  rig.window.mewanz.text = "vorher|";
  rig.window.ZeitabrufClick();
  EXPECT_EQ(rig.window.mewanz.text, "vorher|");
  EXPECT_TRUE(HasLine(rig.window.datanz.text, "PC <- KV  T18.12.26 12:00:00<CR>"));
}

TEST(Datenaustausch, SilentDeviceGivesTheMessageAndAFailedQuery) {
  ExchangeRig rig;
  // Without a peer the calls on the line get no answer.
  rig.due.peer = nullptr;
  rig.window.mewanz.text = "alt|";
  rig.window.SammelabrufClick();
  EXPECT_EQ(rig.ui.messages,
            std::vector<std::string>{"Kelvane antwortet nicht oder falsch: Prozedur abgebrochen!"});
  EXPECT_EQ(rig.window.LastQueryEnd(), QueryEnd::kFailed);
  // The old values are gone although no new ones came, so they cannot be taken for the result of
  // the failed query.
  EXPECT_EQ(rig.window.mewanz.text, "");
  EXPECT_TRUE(rig.window.Sammelabruf.enabled);
}

TEST(Datenaustausch, VerlassenClosesPortAndWindow) {
  ExchangeRig rig;
  // Opened by hand, because the check that the button closes the port would otherwise prove
  // nothing.
  rig.due.Open();
  rig.window.VerlassenClick();
  EXPECT_FALSE(rig.due.IsOpen());
  EXPECT_TRUE(rig.window.CloseRequested());
}

// A measuring-point table with an umlaut in a designation.
const char kTable[] =
    "/S/\"V1\"\r\n/A/\"Nord\"/Z/\"123\"\r\n"
    "/N/\"00004711\"/D/\" 0100\"/M/\"-0050\"/T/\"K\xfchl\"\r\n"
    "/N/\"00004712\"/D/\" 0100\"/M/\"-0050\"/T/\"Ofen\"\r\n/B/ Ende\r\n/E/\r\n";

TEST(Datenaustausch, EachShowingStartsInTheDesignStateButKeepsTheRunState) {
  test::TempDir dir;
  dir.Write("nord.mes", kTable);
  ExchangeRig rig;
  rig.chooser.answer = dir.File("nord.mes");
  rig.window.Load();
  rig.window.LoadPointNames();
  rig.reply = [](const std::string&) { return std::string("x00004711: 0100 g 12.34 \rE\r"); };
  // The collective query does not need these entries; they are there so that the next showing has
  // something to clear.
  Fill(rig.window, {"", "0100", "00004711"});
  rig.window.SammelabrufClick();
  ASSERT_FALSE(rig.window.mewanz.text.empty());
  ASSERT_FALSE(rig.window.datanz.text.empty());
  rig.window.AbortRequested = true;
  // Copies taken before the second showing, to compare with what is left after it.
  const Bytes names = rig.window.PointNames;
  const Bytes table = rig.window.MesTable;
  // Both buttons are put into the opposite of their starting state, so that the reset can be seen.
  rig.window.Sammelabruf.enabled = false;
  rig.window.Abbruch.enabled = true;
  rig.window.VerlassenClick();

  // VerlassenClick has left a request to close; it is withdrawn first, then Load prepares the same
  // window for its next showing.
  rig.window.ClearClose();
  rig.window.Load();
  Datenaustausch& w = rig.window;
  for (const TextBox* box : {&w.AKZ, &w.Par, &w.MST, &w.mewanz, &w.datanz}) {
    EXPECT_EQ(box->text, "");
  }
  // The converted text for display has to follow the emptied box and must not keep the old values.
  EXPECT_EQ(w.MewanzShown(), "");
  for (const Button* b : {&w.Zeitabruf, &w.Sammelabruf, &w.Verlassen, &w.Abruf_Y,
                          &w.Zyklischer_Abruf, &w.Einzelabruf, &w.duemstwal}) {
    EXPECT_TRUE(b->enabled) << b->caption;
  }
  EXPECT_FALSE(w.Abbruch.enabled);
  // What lasts the whole run.
  EXPECT_TRUE(w.AbortRequested);
  EXPECT_EQ(w.PointNames, names);
  EXPECT_EQ(w.MesTable, table);
  // The point names still name the values of the new showing.
  w.ShowValues("x00004711: 0100 g 12.34 \r");
  EXPECT_EQ(w.mewanz.text, "   K}hl : 0100 g 12.34 |");
}

TEST(LoadPointNames, ChosenTableGivesTheNames) {
  test::TempDir dir;
  dir.Write("nord.mes", kTable);
  ExchangeRig rig;
  rig.chooser.answer = dir.File("nord.mes");
  // A path left from an earlier choice. The chooser must be asked with an empty proposal, so this
  // one may not get through to it.
  rig.settings.ChooserPath = "alt.mes";
  std::vector<std::string> progress;
  // Keeps the traffic box at each yield. The single entry expected below shows that loading yields
  // once, after the old traffic has given way to the progress text.
  rig.ui.on_yield = [&] { progress.push_back(rig.window.datanz.text); };
  rig.window.datanz.text = "alter Verkehr";
  rig.window.LoadPointNames();
  EXPECT_EQ(rig.chooser.filter, "*.mes");
  EXPECT_EQ(rig.chooser.proposal, "");
  EXPECT_EQ(progress, std::vector<std::string>{"Messstellentabelle wird geladen ..."});
  // The table's byte 0xFC, "ü" in Latin-1, is kept as "}", which has the place of "ü" in the
  // German seven-bit character set. The names stand one after the other, 13 characters each.
  EXPECT_EQ(rig.window.PointNames, "00004711K}hl 00004712Ofen ");
  EXPECT_FALSE(rig.window.MesTable.empty());
  EXPECT_EQ(rig.window.datanz.text, "");
  EXPECT_TRUE(rig.window.Sammelabruf.enabled);
  EXPECT_FALSE(rig.window.Abbruch.enabled);
  EXPECT_TRUE(rig.ui.messages.empty());

  rig.window.ShowValues("x00004711: 0100 g 12.34 \r");
  EXPECT_EQ(rig.window.mewanz.text, "   K}hl : 0100 g 12.34 |");
  // The box itself holds the seven-bit form; MewanzShown turns "}" back into "ü" for the display.
  EXPECT_EQ(rig.window.MewanzShown(), "   Kühl : 0100 g 12.34 |");
}

TEST(LoadPointNames, CancelReadErrorAndFaultyFile) {
  test::TempDir dir;
  dir.Write("nord.mes", kTable);
  // The second line gives an office code of two digits, where the good table has three; this is
  // the line the message has to name.
  dir.Write("kaputt.mes", "/S/\"V1\"\r\n/A/\"Nord\"/Z/\"12\"\r\n/E/\r\n");
  ExchangeRig rig;
  rig.chooser.answer = dir.File("nord.mes");
  // A good table first, so that there are names to keep or to lose in the three cases that follow.
  rig.window.LoadPointNames();
  const Bytes names = rig.window.PointNames;
  ASSERT_FALSE(names.empty());

  // Nothing chosen: nothing happens.
  rig.chooser.answer = "";
  rig.window.datanz.text = "Verkehr";
  rig.window.LoadPointNames();
  EXPECT_EQ(rig.window.PointNames, names);
  // Not even the progress text may appear when nothing was chosen; the traffic on show stays.
  EXPECT_EQ(rig.window.datanz.text, "Verkehr");
  EXPECT_TRUE(rig.ui.messages.empty());

  // A file that cannot be read keeps the names.
  rig.chooser.answer = dir.File("fehlt.mes");
  rig.window.LoadPointNames();
  EXPECT_EQ(rig.ui.messages, std::vector<std::string>{
                                 "Fehler beim Lesen der Datei: " + dir.File("fehlt.mes") + "!"});
  EXPECT_EQ(rig.window.PointNames, names);
  EXPECT_TRUE(rig.window.Sammelabruf.enabled);

  // A faulty table leaves no names at all.
  rig.ui.messages.clear();
  rig.chooser.answer = dir.File("kaputt.mes");
  rig.window.LoadPointNames();
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  // rfind with position 0 tests the beginning only; the rest of the message is left open.
  EXPECT_EQ(rig.ui.messages.front().rfind("Fehler in Zeile 2", 0), 0u) << rig.ui.messages.front();
  // Unlike an unreadable file, a faulty table also costs the names loaded before, so values are
  // shown by number again.
  EXPECT_EQ(rig.window.PointNames, "");
  EXPECT_TRUE(rig.window.Sammelabruf.enabled);
  EXPECT_EQ(rig.window.datanz.text, "");
}

TEST(LoadPointNames, DuringASingleQueryTheButtonsStayDisabled) {
  test::TempDir dir;
  dir.Write("nord.mes", kTable);
  ExchangeRig rig;
  rig.chooser.answer = dir.File("nord.mes");
  rig.reply = [](const std::string&) { return std::string("x00004711: 0100 g 12.34 \rE\r"); };
  bool loaded = false;
  rig.ui.on_yield = [&] {
    if (!loaded && rig.window.Busy()) {
      // Set before the click, because loading yields too and would otherwise enter this branch
      // again from within itself.
      loaded = true;
      rig.window.duemstwalClick();
      // The end of loading normally leaves the buttons enabled. Under a running query it must not,
      // or a second query could be started or the window left in the middle of the exchange.
      EXPECT_FALSE(rig.window.Sammelabruf.enabled);
      EXPECT_FALSE(rig.window.Verlassen.enabled);
      EXPECT_FALSE(rig.window.Abbruch.enabled);
    }
  };
  rig.window.SammelabrufClick();
  ASSERT_TRUE(loaded);
  // The reply is shown with the names just loaded.
  EXPECT_EQ(rig.window.mewanz.text, "   K}hl : 0100 g 12.34 |");
  // The buttons come back with the end of the query, not with the end of loading.
  EXPECT_TRUE(rig.window.Sammelabruf.enabled);
}

}  // namespace
}  // namespace kv
