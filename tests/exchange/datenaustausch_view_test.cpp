/*
 * Drives the Datenaustausch window through its Qt widgets against a simulated device, with the
 * file chooser working on a temporary folder. Showing the window blocks until it is closed, so the
 * first test queues its steps before ShowModal and the second hands them to ShowWindow; both copy
 * what they see into locals and check these after the window has gone. The helpers find windows
 * and controls by object name. Both tests use the same one-point table, whose designation must
 * replace the number of point 00004712 in the values shown.
 */
#include "exchange/datenaustausch_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "base/clock.h"
#include "chooser/dateiwahl.h"
#include "chooser/dateiwahl_view.h"
#include "chooser/qt_chooser_file_system.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/accessible_names.h"
#include "support/qt_app.h"
#include "support/qt_control_states.h"
#include "support/qt_window_rig.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

// Hidden windows do not count, so null means "not on screen". The waiting conditions and the final
// check that the window has closed both rest on this.
QDialog* Open(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QString::fromUtf8(name) && w->isVisible()) {
      return qobject_cast<QDialog*>(w);
    }
  }
  return nullptr;
}

// A missing window or control is recorded as a failure and still returned as null. EXPECT is used
// because gtest's ASSERT macros need a function returning void.
template <class W>
W* Child(const char* window, const char* name) {
  QDialog* dialog = Open(window);
  W* w = dialog != nullptr ? dialog->findChild<W*>(QString::fromUtf8(name)) : nullptr;
  EXPECT_NE(w, nullptr) << window << "." << name;
  return w;
}

// Runs the action once, the first time the condition holds (support/qt_control_states.h).
void When(std::function<bool()> condition, std::function<void()> action) {
  test::When(nullptr, std::move(condition), std::move(action));
}

// Picks the table file `name` in the chooser once it is on screen and takes it.
void ChooseTableWhenAsked(const char* name) {
  // This only queues the action, so it has to be called before the click that opens the chooser.
  // The pointer `name` is captured, not the text, so it must live until the action runs; the
  // callers pass literals.
  When([] { return Open("Dateiwahl") != nullptr; },
       [name] {
         auto* list = Child<QListWidget>("Dateiwahl", "File1");
         const auto items = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
         // ASSERT leaves only this lambda, before front() is reached on an empty list.
         ASSERT_EQ(items.size(), 1);
         // Emitting the signal hands the item to the connected slots without a mouse event and
         // without changing the list's current row.
         emit list->itemClicked(items.front());
         Child<QPushButton>("Dateiwahl", "Command1")->click();
       });
}

// toPlainText() gives line breaks as a bare "\n", so expected texts and counts here use "\n" and
// not "\r\n".
QString Text(const char* name) {
  auto* box = Child<QPlainTextEdit>("Datenaustausch", name);
  return box != nullptr ? box->toPlainText() : QString();
}

std::vector<std::string> EnabledButtons() {
  std::vector<std::string> out;
  // The result keeps this order, so expected lists have to name the buttons in the same order.
  for (const char* name : {"Abruf_Y", "Einzelabruf", "Sammelabruf", "Zyklischer_Abruf", "Abbruch",
                           "Zeitabruf", "duemstwal", "Verlassen"}) {
    if (Child<QPushButton>("Datenaustausch", name)->isEnabled()) {
      out.emplace_back(name);
    }
  }
  return out;
}

// A measuring-point table naming the point 00004712 "Öl°C".
const char kNordTable[] =
    "/S/\"V1\"\r\n/A/\"Nord\"/Z/\"123\"\r\n"
    "/N/\"00004712\"/D/\" 0100\"/M/\"-0050\"/T/\"\xd6l\xb0"
    "C\"\r\n/B/ x\r\n/E/\r\n";

using DatenaustauschViewRig = test::WindowRig<Datenaustausch, DatenaustauschView>;

// The window in real time on the device's line, with the real chooser on the rig's folder.
std::unique_ptr<Datenaustausch> MakeDatenaustausch(DatenaustauschViewRig& r) {
  SimConfig config;
  config.line = LineSettings{9600, 'O', 7, 1};
  CommControl& due = r.Port("sim:KV3", config);
  // Chooser and window share this settings object, and the tests write nord.mes into the same
  // folder.
  r.settings.ChooserFolder = r.dir.path().string();
  r.ui.RegisterView<Dateiwahl, DateiwahlView>();
  auto& chooser = r.Make<Dateiwahl>(r.settings, r.ui, r.Make<QtChooserFileSystem>());
  return std::make_unique<Datenaustausch>(due, r.settings, r.clock, r.ui, chooser);
}

TEST(DatenaustauschView, QueriesTheDeviceAndTakesATableDuringTheCycle) {
  DatenaustauschViewRig rig(MakeDatenaustausch);
  rig.dir.Write("nord.mes", kNordTable);
  Datenaustausch& window = rig.window;

  // The queued steps fill these by reference while ShowModal runs, so they are declared outside
  // the steps and checked only after it returns.
  QString collective_values, collective_log, cycle_values, named_values, title;
  std::vector<std::string> during_cycle, after_cycle;
  bool fixed_pitch = false;
  const auto up = [] { return Open("Datenaustausch") != nullptr; };
  // Queued before ShowModal, which does not return while the window is open.
  When(up, [&] {
    QDialog* d = Open("Datenaustausch");
    title = d->windowTitle();
    test::ExpectEveryControlNamed(d);
    fixed_pitch =
        QFontInfo(Child<QPlainTextEdit>("Datenaustausch", "mewanz")->font()).fixedPitch() &&
        QFontInfo(Child<QLabel>("Datenaustausch", "Label3")->font()).fixedPitch() &&
        QFontInfo(Child<QPlainTextEdit>("Datenaustausch", "datanz")->font()).fixedPitch();
    EXPECT_EQ(Child<QPushButton>("Datenaustausch", "Abruf_Y")->text(), QStringLiteral("Abruf Z"));
    EXPECT_EQ(Child<QPushButton>("Datenaustausch", "Einzelabruf")->accessibleName(),
              QStringLiteral("Abruf J"));
    EXPECT_EQ(Child<QLineEdit>("Datenaustausch", "AKZ")->accessibleName(),
              QStringLiteral("Amtskennzeichen"));
    EXPECT_EQ(Child<QPlainTextEdit>("Datenaustausch", "mewanz")->accessibleDescription(),
              QStringLiteral("mewanz"));
    // The click returns only when the exchange is over: the log read right after it already ends
    // with the closing "A", as checked below.
    Child<QPushButton>("Datenaustausch", "Sammelabruf")->click();
    collective_values = Text("mewanz");
    collective_log = Text("datanz");
    When(up, [&] {
      // The cycle: once the first pass is shown, a table is chosen through the chooser.
      When(
          [&] {
            // "A" is the PC's last line of a completed exchange, and Busy() ties the wait to a
            // query still running. The text is read from the window object, not from the widget.
            return window.Busy() && window.datanz.text.find("PC -> KV  A") != std::string::npos;
          },
          [&] {
            ChooseTableWhenAsked("nord.mes");
            Child<QPushButton>("Datenaustausch", "duemstwal")->click();
            // Read after the table was chosen and before Abbruch, so it shows the buttons of a
            // cycle still running.
            during_cycle = EnabledButtons();
            cycle_values = Text("mewanz");
            Child<QPushButton>("Datenaustausch", "Abbruch")->click();
          });
      // This click does not return until Abbruch has ended the cycle, so the step that presses
      // Abbruch has to be queued first.
      Child<QPushButton>("Datenaustausch", "Zyklischer_Abruf")->click();
      after_cycle = EnabledButtons();
      // The same query as before the table was chosen; now point 00004712 must appear with its
      // designation.
      Child<QPushButton>("Datenaustausch", "Sammelabruf")->click();
      named_values = Text("mewanz");
      Child<QPushButton>("Datenaustausch", "Verlassen")->click();
    });
  });
  // If a step never fires, this closes the dialogs after 30 seconds so that the test ends instead
  // of hanging. The chooser comes first because it is opened from the window. The lambda captures
  // nothing, so it does not depend on this test's locals.
  QTimer::singleShot(30000, [] {
    for (const char* name : {"Dateiwahl", "Datenaustausch"}) {
      if (QDialog* d = Open(name)) {
        d->done(0);
      }
    }
  });
  rig.ui.ShowModal(window);

  EXPECT_EQ(title, QStringLiteral("Datenaustausch mit Kelvane"));
  EXPECT_TRUE(fixed_pitch);
  // The three blanks between parameter and value are blank, rating mark and blank; the mark itself
  // is a blank here.
  EXPECT_TRUE(collective_values.startsWith(QStringLiteral("00004711: 0017   12.34 |")))
      << collective_values.toStdString();
  // Every third entry ends its row with a line break, so two breaks mean six to eight entries.
  EXPECT_EQ(collective_values.count(QLatin1Char('\n')), 2);
  EXPECT_TRUE(collective_log.startsWith(QStringLiteral("PC -> KV  S\nPC <- KV  A\nPC -> KV  P\n")))
      << collective_log.toStdString();
  EXPECT_TRUE(collective_log.endsWith(QStringLiteral("PC <- KV  E<CR>\nPC -> KV  A")));
  EXPECT_EQ(during_cycle, (std::vector<std::string>{"Abbruch", "duemstwal"}));
  EXPECT_FALSE(cycle_values.isEmpty());
  EXPECT_EQ(after_cycle,
            (std::vector<std::string>{"Abruf_Y", "Einzelabruf", "Sammelabruf", "Zyklischer_Abruf",
                                      "Zeitabruf", "duemstwal", "Verlassen"}));
  // Three blanks and the five characters "Öl°C " take the place of the eight digits, so the
  // columns stay aligned.
  EXPECT_NE(named_values.indexOf(QStringLiteral("   Öl°C : 0003 + ")), -1)
      << named_values.toStdString();
  // One 13-byte record: eight digits and five designation characters in the device's set, where
  // "\\" stands for Ö and \x1f for °. The literal is split because "C" would otherwise be read as
  // part of the hex escape.
  EXPECT_EQ(window.PointNames,
            "00004712\\l\x1f"
            "C ");
  EXPECT_EQ(Open("Datenaustausch"), nullptr);
}

// Every control of the window as it opens.
const std::vector<test::ControlState> kDatenaustauschDesign = {
    {"Label2", " Amtskennzeichen"},
    {"AKZ", ""},
    {"Label4", "Parameter"},
    {"Par", ""},
    {"Label5", "Messstellennummer"},
    {"MST", ""},
    {"Einzelabruf", "Abruf J"},
    {"Abruf_Y", "Abruf Z"},
    {"Sammelabruf", "Sammelabruf"},
    {"Zyklischer_Abruf", "Zyklischer Sammelabruf"},
    {"Abbruch", "Abruf abbrechen", false},
    {"Zeitabruf", "Zeitabruf"},
    {"Verlassen", "Verlassen"},
    {"duemstwal", "Messstellen- tabelle zur Darstellung wählen"},
    {"Label3", "Mst.Nr.   Par.   Mewe.  Mst.Nr.   Par.   Mewe.  Mst.Nr.   Par.   Mewe."},
    {"mewanz", ""},
    {"Label1", "PC <> KV  Ausgetauschte Daten"},
    {"datanz", ""},
};

TEST(DatenaustauschView, EachShowingStartsAsDesignedAndTheTableNamesTheNextShowingsValues) {
  DatenaustauschViewRig rig(MakeDatenaustausch);
  rig.dir.Write("nord.mes", kNordTable);
  const QString named = QStringLiteral("   Öl°C : 0003 + ");

  // First showing: a table through the chooser, a query J by point and parameter typed into the
  // fields, and an office code left typed.
  QString first_values, first_log;
  rig.ShowWindow([&](QDialog& open) {
    // Checked before any control is touched, since the steps below change fields and displays.
    test::ExpectControlStates(&open, kDatenaustauschDesign);
    ChooseTableWhenAsked("nord.mes");
    rig.Find<QPushButton>("duemstwal")->click();
    QTest::keyClicks(rig.Find<QLineEdit>("MST"), QStringLiteral("00004712"));
    QTest::keyClicks(rig.Find<QLineEdit>("Par"), QStringLiteral("0003"));
    rig.Find<QPushButton>("Einzelabruf")->click();
    first_values = Text("mewanz");
    first_log = Text("datanz");
    // Typed after the query, so the query ran with this field empty. The text is left behind for
    // the second showing to start without.
    QTest::keyClicks(rig.Find<QLineEdit>("AKZ"), QStringLiteral("12"));
    rig.Find<QPushButton>("Verlassen")->click();
  });
  ASSERT_TRUE(first_values.startsWith(named)) << first_values.toStdString();
  ASSERT_NE(first_log.indexOf(QStringLiteral("PC -> KV  J    00004712: 0003<CR>")), -1)
      << first_log.toStdString();
  // The window object still holds "12", so an empty AKZ field in the second showing proves a reset
  // and not merely a lack of input.
  ASSERT_EQ(rig.window.AKZ.text, "12");
  // A copy, so that the comparison after the second showing is against the earlier state.
  const Bytes names = rig.window.PointNames;

  // Second showing: no field, value or line of the first; its table still names the values.
  QString focus, second_values;
  rig.ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, kDatenaustauschDesign);
    // Only the name is kept, for use after the window has closed. Without a focus widget it stays
    // empty and fails the check below.
    focus = open.focusWidget() != nullptr ? open.focusWidget()->objectName() : QString();
    rig.Find<QPushButton>("Sammelabruf")->click();
    second_values = Text("mewanz");
    rig.Find<QPushButton>("Verlassen")->click();
  });
  EXPECT_EQ(focus, QStringLiteral("AKZ"));
  EXPECT_EQ(rig.window.PointNames, names);
  // Point 00004711 has no record in the table and keeps its digits.
  EXPECT_TRUE(second_values.startsWith(QStringLiteral("00004711: 0017 ")))
      << second_values.toStdString();
  EXPECT_NE(second_values.indexOf(named), -1) << second_values.toStdString();
}

}  // namespace
}  // namespace kv
