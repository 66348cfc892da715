/*
 * Runs the packer window through its real Qt dialog. The first test registers the view with QtUi
 * and handles the modal dialog from a timer; the second lets a WindowRig show the window twice on
 * the same settings. Both end the dialog with reject and then check what reached the settings or
 * what the next showing offers. Widgets are found by object name, so those names are part of what
 * is tested.
 */
#include "update/firmware_kv3_verpacken_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/qt_ui.h"
#include "support/fake_clock.h"
#include "support/qt_app.h"
#include "support/qt_control_states.h"
#include "support/qt_window_rig.h"
#include "update/firmware_kv3_verpacken.h"

namespace kv {
namespace {

TEST(FirmwareKV3VerpackenView, EscapeStoresTheFieldsAndClosesTheWindow) {
  test::QtApp();
  test::FakeClock clock;
  QtUi ui;
  Settings settings;
  settings.PackerSource = "quelle";
  FirmwareKV3Verpacken window(settings, ui, [] { return 1u; });
  ui.RegisterView<FirmwareKV3Verpacken, FirmwareKV3VerpackenView>();
  QString title, shown_source, start_name, start_description;
  // Queued before ShowModal because that call blocks until the dialog closes; the timer fires
  // inside the dialog's own event loop. The captured strings are checked afterwards, when the
  // dialog is done.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    auto* source = dialog->findChild<QLineEdit*>("TextQuelle");
    auto* start = dialog->findChild<QPushButton*>("CoStart");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(start, nullptr);
    shown_source = source->text();
    start_name = start->accessibleName();
    start_description = start->accessibleDescription();
    source->setFocus();
    // With everything selected, insert replaces the old text instead of adding to it. setText
    // would not do here, since it emits no textEdited.
    source->selectAll();
    source->insert(QStringLiteral("geändert"));  // as typed: textEdited reaches the logic
    dialog->reject();                            // Escape
  });
  ui.ShowModal(window);
  EXPECT_EQ(title, QStringLiteral("Firmware KV3 verpacken"));
  EXPECT_EQ(shown_source, QStringLiteral("quelle"));
  EXPECT_EQ(start_name, QStringLiteral("Start"));
  EXPECT_EQ(start_description, QStringLiteral("CoStart"));
  // The umlaut is stored as the single code page 1252 byte E4, not as its two UTF-8 bytes.
  EXPECT_EQ(settings.PackerSource, "ge\xE4ndert");
}

// Every control of the window as it opens, with the paths it takes from the settings.
std::vector<test::ControlState> PackerDesign(const QString& source, const QString& target) {
  // The two labels and the button text are fixed; just the two path fields vary between showings.
  return {{"LaQuelle", "Quellendatei (.LDR)"},
          {"TextQuelle", source},
          {"LaZiel", "Zieldatei (.PR3)"},
          {"TextZiel", target},
          {"CoStart", "Start"}};
}

using PackerViewRig = test::WindowRig<FirmwareKV3Verpacken, FirmwareKV3VerpackenView>;

TEST(FirmwareKV3VerpackenView, TheNextShowingOffersThePathsTheLastOneLeft) {
  // The window is built on the rig's settings, which outlive a showing and so carry the paths to
  // the next one.
  PackerViewRig rig([](PackerViewRig& r) {
    return std::make_unique<FirmwareKV3Verpacken>(r.settings, r.ui, [] { return 1u; });
  });
  const QString source = QString::fromStdString(rig.dir.File("fehlt"));
  const QString target = QString::fromStdString(rig.dir.File("ziel"));
  // Answers the error box from code; left open, the modal box would hold up the click on CoStart.
  rig.on_box = [](QMessageBox& box) { box.done(QMessageBox::Ok); };
  // First showing: both paths typed, a run on a source that is not there, the close box.
  rig.ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, PackerDesign("", ""));
    rig.Find<QLineEdit>("TextQuelle")->insert(source);
    rig.Find<QLineEdit>("TextZiel")->insert(target);
    rig.Find<QPushButton>("CoStart")->click();
    open.reject();
  });
  // Exactly one box is expected, and it names the path as typed, without the .LDR extension.
  ASSERT_EQ(rig.boxes, QStringList{"Fehler beim Öffnen von " + source + " !"});

  // Second showing: the window as designed, with the two paths of the last one.
  rig.ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, PackerDesign(source, target));
    open.reject();
  });
  EXPECT_FALSE(std::filesystem::exists(rig.dir.File("ziel.pr3")));
}

}  // namespace
}  // namespace kv
