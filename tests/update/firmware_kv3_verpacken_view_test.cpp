#include "update/firmware_kv3_verpacken_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "base/qt_ui.h"
#include "support/fake_clock.h"
#include "support/qt_app.h"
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
