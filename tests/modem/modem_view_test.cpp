/*
 * Shows the modem window as a real Qt dialog, in real time, against a simulated modem in the same
 * process. ShowWindow hands the open dialog to a callback, which works the controls, copies what
 * it sees into local variables and closes the dialog; most checks follow once ShowWindow has
 * returned. The rig also notes the message boxes that appear and fails a test for one it did not
 * expect. Field rules and exchange are covered by the tests without a window; here it is the link
 * between widgets and logic that counts.
 */
#include "modem/modem_view.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "base/clock.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/accessible_names.h"
#include "support/qt_app.h"
#include "support/qt_window_rig.h"

namespace kv {
namespace {

using ModemViewRig = test::WindowRig<Modem, ModemView>;

// The window in real time against the simulated modem in this process.
std::unique_ptr<Modem> MakeModem(ModemViewRig& r) {
  // No sleep callback is passed, unlike in the tests with the fake clock, so the window waits in
  // its default way.
  return std::make_unique<Modem>(r.Port("sim:MODEM"), r.settings, r.clock, r.ui);
}

TEST(ModemView, EveryControlIsNamedAndDescribed) {
  ModemViewRig bench(MakeModem);
  struct Expected {
    const char* name;
    const char* accessible;
  } const controls[] = {
      {"TAKZ", "AKZ"},
      {"TDAT", "Datum"},
      {"TUHR", "Uhrzeit"},
      {"TMST", "MST-Nr."},
      {"TPAR", "Parameter"},
      {"TBEW", "Bewertungszeichen"},
      {"TMEW", "Messwert"},
      {"Command2", "AKZ/Datum/Uhrzeit -> Modem"},
      {"Command3", "Messwert -> Modem"},
      {"Command1", "Verlassen"},
      {"Command4", "Sendebefehl"},
      {"Command5", "Script senden"},
      {"datanz", "Ausgetauschte Daten"},
      {"Label1", "AKZ"},
      {"Label7", "Messwert"},
  };
  QString title;
  // Problems are collected instead of checked on the spot, so the callback gets to its end and
  // closes the dialog.
  std::vector<std::string> problems;
  bench.ShowWindow([&](QDialog& open) {
    QDialog* dialog = &open;
    title = dialog->windowTitle();
    test::ExpectEveryControlNamed(dialog);
    for (const Expected& c : controls) {
      // The widgets are found by object name, which is also expected as the accessible
      // description. The accessible name is the wording a user knows, such as "Datum" for TDAT.
      auto* widget = dialog->findChild<QWidget*>(QString::fromUtf8(c.name));
      if (widget == nullptr) {
        problems.push_back(std::string(c.name) + " missing");
        continue;
      }
      if (widget->accessibleName() != QString::fromUtf8(c.accessible)) {
        problems.push_back(std::string(c.name) + " named " +
                           widget->accessibleName().toStdString());
      }
      if (widget->accessibleDescription() != QString::fromUtf8(c.name)) {
        problems.push_back(std::string(c.name) + " described " +
                           widget->accessibleDescription().toStdString());
      }
    }
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("Command2"));
    if (button != nullptr && button->text() != QStringLiteral("AKZ/Datum/Uhrzeit -> Modem")) {
      problems.push_back("Command2 caption " + button->text().toStdString());
    }
    // Only a close box: no minimise or maximise.
    const Qt::WindowFlags flags = dialog->windowFlags();
    if ((flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) != 0) {
      problems.push_back("minimise or maximise box");
    }
    dialog->reject();
  });
  EXPECT_EQ(title, QStringLiteral("Modem-RLX"));
  // The text after << is evaluated only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The close box closed the port as Verlassen does.
  EXPECT_FALSE(bench.device().attached());
}

TEST(ModemView, TypingAValueMakesCommand3TheDefaultAndEnterSendsIt) {
  ModemViewRig bench(MakeModem);
  bool default_before = true;
  bool default_after = false;
  QString traffic;
  QString shown_value;
  bool focus_on_point = false;
  bench.ShowWindow([&](QDialog& open) {
    QDialog* dialog = &open;
    auto* command3 = dialog->findChild<QPushButton*>(QStringLiteral("Command3"));
    ASSERT_NE(command3, nullptr);
    default_before = command3->isDefault();
    // QLineEdit::setText would not emit textEdited, so the logic would not learn of the text. The
    // boxes start empty, so the inserted text is the whole content.
    const auto type = [&](const char* name, const char* text) {
      auto* edit = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
      edit->setFocus();
      edit->insert(QString::fromUtf8(text));  // as typed: textEdited reaches the logic
      return edit;
    };
    type("TMST", "00001234");
    type("TPAR", "0017");
    QLineEdit* value = type("TMEW", "12.5");
    default_after = command3->isDefault();
    // The key goes to the value box, not to the button. The line edit passes Return on to the
    // dialog, which clicks its default button, so the value is sent only if Command3 has become
    // the default.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(value, &enter);
    // sendEvent returns after the click has been handled, so the exchange is over and the box
    // holds all four lines.
    traffic = dialog->findChild<QPlainTextEdit*>(QStringLiteral("datanz"))->toPlainText();
    shown_value = value->text();
    // Read before Verlassen is clicked, while the dialog is still open. A successful send puts the
    // focus back on the first value field.
    focus_on_point = dialog->focusWidget() == dialog->findChild<QLineEdit*>(QStringLiteral("TMST"));
    dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  });
  EXPECT_FALSE(default_before);
  EXPECT_TRUE(default_after);
  EXPECT_EQ(traffic, QStringLiteral("PC -> Modem  S\nPC <- Modem  A\n"
                                    "PC -> Modem  #00001234: 0017    12.5 <CR>\nPC <- Modem  A"));
  EXPECT_EQ(shown_value, QStringLiteral(" 12.5"));
  EXPECT_TRUE(focus_on_point);
  EXPECT_FALSE(bench.device().attached());
  EXPECT_TRUE(bench.window.CloseRequested());
}

// Screen readers, voice control and test tools set a box's text through the accessibility
// interface, without a key press: the program takes that text as typed.
TEST(ModemView, TextSetThroughTheAccessibilityInterfaceIsWhatIsSent) {
  ModemViewRig bench(MakeModem);
  QString traffic;
  bool default_after = false;
  bench.ShowWindow([&](QDialog& open) {
    QDialog* dialog = &open;
    const auto set = [&](const char* name, const char* text) {
      auto* edit = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
      // Sets the text as an assistive tool would, with neither focus nor key events.
      QAccessible::queryAccessibleInterface(edit)->setText(QAccessible::Value,
                                                           QString::fromUtf8(text));
    };
    set("TAKZ", "012");
    set("TMST", "00001234");
    set("TPAR", "0017");
    set("TMEW", "12.5");
    default_after = dialog->findChild<QPushButton*>(QStringLiteral("Command3"))->isDefault();
    dialog->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    traffic = dialog->findChild<QPlainTextEdit*>(QStringLiteral("datanz"))->toPlainText();
    dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  });
  // TAKZ is not part of the value message, so the logic's own copy is checked to show that this
  // text arrived as well.
  EXPECT_EQ(bench.window.TAKZ.text, "012");
  EXPECT_TRUE(default_after);
  EXPECT_EQ(traffic, QStringLiteral("PC -> Modem  S\nPC <- Modem  A\n"
                                    "PC -> Modem  #00001234: 0017    12.5 <CR>\nPC <- Modem  A"));
}

TEST(ModemView, AStopMovesTheFocusToTheFieldAtFault) {
  ModemViewRig bench(MakeModem);
  bool focus_on_parameter = false;
  bench.ShowWindow([&](QDialog& open) {
    QDialog* dialog = &open;
    auto* point = dialog->findChild<QLineEdit*>(QStringLiteral("TMST"));
    point->setFocus();
    // A valid point number lets the first check pass, so the empty parameter is the field that
    // stops the send.
    point->insert(QStringLiteral("00001234"));
    // The box about the parameter is answered at once.
    bench.on_box = [](QMessageBox& box) { box.accept(); };
    dialog->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    focus_on_parameter =
        dialog->focusWidget() == dialog->findChild<QLineEdit*>(QStringLiteral("TPAR"));
    dialog->reject();
  });
  EXPECT_TRUE(focus_on_parameter);
  // The stop comes before the exchange, so the simulated modem has taken no step.
  EXPECT_EQ(bench.device().steps(), 0);
  EXPECT_EQ(bench.boxes,
            QStringList{QStringLiteral("Das Feld Parameter muss vier Ziffern enthalten!")});
}

// The rig's watchdog: a box the test did not ask for fails the test at once, with its text, and is
// closed, so the test goes on to its end instead of waiting for a person.
TEST(WindowRigWatchdog, AnUnexpectedBoxFailsTheTestAndTheWindowGoesOn) {
  ModemViewRig bench(MakeModem);
  bool went_on = false;
  // Passes only if the statement yields exactly one non-fatal failure containing the text below.
  // No on_box is set and the fields are empty, so the click brings up the box about the MST
  // number, which the rig reports and closes.
  EXPECT_NONFATAL_FAILURE(bench.ShowWindow([&](QDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    went_on = true;
    dialog.reject();
  }),
                          "unexpected message box: Das Feld MST-Nr. muss acht Ziffern enthalten!");
  EXPECT_TRUE(went_on);
  EXPECT_EQ(bench.boxes.size(), 1);
  // The dialog must be gone as well, so that nothing stays open for the tests that follow.
  EXPECT_EQ(test::OpenDialog(QStringLiteral("Modem")), nullptr);
}

}  // namespace
}  // namespace kv
