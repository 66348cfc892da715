// Qt's own texts in German: what a technician sees in a text box's context menu and on Qt's
// standard buttons once the program has installed the translations.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "base/qt_german.h"
#include "support/qt_app.h"

namespace kv {
namespace {

class QtGermanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Once per test program: the translators stay installed, as in the program.
    static const QString missing = InstallGermanQtTranslations(test::QtApp());
    ASSERT_TRUE(missing.isEmpty()) << "qtbase_de.qm not found in " << missing.toStdString()
                                   << " (package qt6-translations-l10n)";
  }
};

// Opens the widget's context menu as a right click does and gives the entries it shows, without
// the access-key ampersands and shortcuts. The menu may be popped up or run in its own loop.
QStringList ContextMenuEntries(QWidget& box) {
  box.show();
  QStringList entries;
  bool seen = false;
  const auto read_menu = [&] {
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) {
        menu = m;
      }
    }
    if (menu == nullptr || seen) {
      return;
    }
    seen = true;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) {
        entries << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
      }
    }
    menu->close();
  };
  QTimer::singleShot(0, read_menu);
  // A scroll area (the multi-line boxes) takes the click on its viewport.
  QWidget* target = &box;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&box)) {
    target = area->viewport();
  }
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(target, &event);
  read_menu();
  QApplication::processEvents();
  EXPECT_TRUE(seen) << "no context menu came up";
  return entries;
}

TEST_F(QtGermanTest, TextBoxContextMenusAreGerman) {
  QLineEdit line;
  line.setText(QStringLiteral("12345678"));
  QPlainTextEdit log;
  log.setPlainText(QStringLiteral("S\nA"));
  for (QWidget* box : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&log)}) {
    const QStringList entries = ContextMenuEntries(*box);
    for (const char* german : {"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                               "Einfügen", "Löschen", "Alles auswählen"}) {
      EXPECT_TRUE(entries.contains(QString::fromUtf8(german)))
          << german << " not in " << entries.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_FALSE(entries.contains(QStringLiteral("Paste")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Undo")));
  }
}

TEST_F(QtGermanTest, StandardButtonsAreGerman) {
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                           QDialogButtonBox::Close | QDialogButtonBox::Yes | QDialogButtonBox::No);
  const struct {
    QDialogButtonBox::StandardButton button;
    const char* text;
  } cases[] = {{QDialogButtonBox::Ok, "OK"},
               {QDialogButtonBox::Cancel, "Abbrechen"},
               {QDialogButtonBox::Close, "Schließen"},
               {QDialogButtonBox::Yes, "Ja"},
               {QDialogButtonBox::No, "Nein"}};
  for (const auto& c : cases) {
    EXPECT_EQ(buttons.button(c.button)->text().remove(QLatin1Char('&')).toStdString(), c.text);
  }
}

}  // namespace
}  // namespace kv
