#include "update/firmware_kv3_verpacken.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "support/fake_clock.h"
#include "support/qt_app.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "update/firmware_kv3_verpacken_view.h"

namespace kv {
namespace {

TEST(FirmwareKV3Verpacken, FieldsComeFromSettingsAndGoBackOnTheCloseBox) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  Settings settings;
  settings.PackerSource = "C:\\Firmware\\kv3_4711";
  settings.PackerTarget =
      "C:\\Ziel\\m\xFC"
      "de";  // code page 1252, as KV.CFG holds it
  FirmwareKV3Verpacken window(settings, ui, [] { return 1u; });
  window.Load();
  EXPECT_EQ(window.TextQuelle.text, "C:\\Firmware\\kv3_4711");
  EXPECT_EQ(window.TextZiel.text, "C:\\Ziel\\müde");
  window.TextQuelle.text = "neu";
  window.TextZiel.text = "ziel/süß";
  window.CloseBox();
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_EQ(settings.PackerSource, "neu");
  EXPECT_EQ(settings.PackerTarget, "ziel/s\xFC\xDF");
}

TEST(FirmwareKV3Verpacken, StartPacksTheFieldsWithTheirExtensions) {
  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  Settings settings;
  dir.Write("fw.LDR", ":00000001FF\r\n");
  FirmwareKV3Verpacken window(settings, ui, [] { return 5u; });
  window.Load();
  window.TextQuelle.text = dir.File("fw");
  window.TextZiel.text = dir.File("fw");
  window.CoStartClick();
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Vorgang erfolgeich beendet !"});
  EXPECT_EQ(window.LastOutcome(), PackOutcome::kPacked);
  EXPECT_EQ(dir.Read("fw.pr3").size(), 66048u);
  // Start does not close the window.
  EXPECT_FALSE(window.CloseRequested());
}

TEST(FirmwareKV3VerpackenView, EscapeStoresTheFieldsAndClosesTheWindow) {
  test::QtApp();
  test::FakeClock clock;
  QtUi ui;
  Settings settings;
  settings.PackerSource = "quelle";
  FirmwareKV3Verpacken window(settings, ui, [] { return 1u; });
  ui.RegisterView<FirmwareKV3Verpacken, FirmwareKV3VerpackenView>();
  QString title, shown_source, start_name, start_description;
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
    source->selectAll();
    source->insert(QStringLiteral("geändert"));  // as typed: textEdited reaches the logic
    dialog->reject();                            // Escape
  });
  ui.ShowModal(window);
  EXPECT_EQ(title, QStringLiteral("Firmware KV3 verpacken"));
  EXPECT_EQ(shown_source, QStringLiteral("quelle"));
  EXPECT_EQ(start_name, QStringLiteral("Start"));
  EXPECT_EQ(start_description, QStringLiteral("CoStart"));
  EXPECT_EQ(settings.PackerSource, "ge\xE4ndert");
}

}  // namespace
}  // namespace kv
