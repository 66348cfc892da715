/*
 * Plays the chooser through its real Qt dialog on a temporary folder, to check that widget signals
 * reach the window's logic and that the logic's state appears in the widgets. The rig fills the
 * folder and points the settings at it. A test then finds the widgets by object name, emits the
 * signals a user would cause and ends the dialog with a button or reject(). The outcome is read
 * from the settings after the showing. The last test asks the Qt file system directly, without a
 * window.
 */
#include "chooser/dateiwahl_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <filesystem>

#include "chooser/qt_chooser_file_system.h"
#include "support/accessible_names.h"
#include "support/qt_app.h"
#include "support/qt_window_rig.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

QDialog* OpenChooser() {
  return test::OpenDialog(QStringLiteral("Dateiwahl"));
}

// The texts are trimmed, so that blanks put before an entry do not matter in a comparison.
QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) {
    out << list->item(i)->text().trimmed();
  }
  return out;
}

using ChooserViewRig = test::WindowRig<Dateiwahl, DateiwahlView>;

// The chooser on a real folder, the user played once the window is up and shows its folder.
struct ViewRig : ChooserViewRig {
  ViewRig()
      : ChooserViewRig([](ChooserViewRig& r) {
          return std::make_unique<Dateiwahl>(r.settings, r.ui, r.Make<QtChooserFileSystem>());
        }) {
    // The names differ in the case of their extensions, notiz.txt has to be filtered out by
    // "*.mes", and c.mes becomes visible only after a change into "unter".
    dir.Write("a.mes", "x");
    dir.Write("B.MES", "x");
    dir.Write("notiz.txt", "x");
    std::filesystem::create_directory(dir.path() / "unter");
    dir.Write("unter/c.mes", "x");
    settings.ChooserFilter = "*.mes";
    // The whole path goes into the folder setting and the drive stays empty, the form in which the
    // chooser remembers a Linux folder.
    settings.ChooserFolder = dir.path().string();
    ready = [this] { return !window.Dir1.path.empty(); };
  }

  void Show(const std::function<void(QDialog*)>& act) {
    ShowWindow([&](QDialog& open) { act(&open); });
  }
};

// A missing widget is reported here, but the test runs on and gets null; a caller that wants to
// stop there adds an ASSERT of its own.
template <class W>
W* Child(QDialog* dialog, const char* name) {
  // The result is also null when the name exists but belongs to a widget of another type than W.
  auto* w = dialog->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(DateiwahlView, ListsTheMatchingFilesAndReturnsTheClickedOne) {
  ViewRig rig;
  rig.Show([&](QDialog* d) {
    for (const char* name :
         {"Label1", "Drive1", "Dir1", "Text1", "File1", "Text2", "Command1", "Command2"}) {
      auto* w = Child<QWidget>(d, name);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->accessibleDescription(), QString::fromUtf8(name));
      EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(d->windowTitle(), QString());
    auto* ok = Child<QPushButton>(d, "Command1");
    EXPECT_EQ(ok->text(), QStringLiteral("O.K."));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(Child<QPushButton>(d, "Command2")->text(), QStringLiteral("Abbrechen"));
    auto* files = Child<QListWidget>(d, "File1");
    EXPECT_EQ(Items(files), (QStringList{"a.mes", "B.MES"}));
    EXPECT_TRUE(Items(Child<QListWidget>(d, "Dir1")).contains(QStringLiteral("unter")));
    // Item 1 is B.MES. The signal is emitted by hand, so this checks the path from the signal to
    // the name box, not the handling of the mouse.
    emit files->itemClicked(files->item(1));
    EXPECT_EQ(Child<QLineEdit>(d, "Text2")->text(), QStringLiteral("B.MES"));
    ok->click();
  });
  // B.MES already matches "*.mes", so no second extension is added.
  EXPECT_EQ(rig.settings.ChooserPath, (rig.dir.path() / "B.MES").string());
  EXPECT_EQ(rig.settings.ChooserFolder, rig.dir.path().string());
}

TEST(DateiwahlView, ScreenReadersFindEveryControlAndTheDriveListByName) {
  ViewRig rig;
  rig.Show([&](QDialog* d) {
    test::ExpectEveryControlNamed(d);
    // The list the drive box opens is a control of its own for a screen reader.
    auto* drives = Child<QComboBox>(d, "Drive1");
    ASSERT_NE(drives, nullptr);
    EXPECT_EQ(drives->view()->accessibleName(), QStringLiteral("Laufwerke"));
    EXPECT_EQ(drives->view()->accessibleDescription(), QStringLiteral("Drive1"));
    d->reject();
  });
}

TEST(DateiwahlView, NoFileIsSelectedBeforeOneIsClicked) {
  ViewRig rig;
  rig.Show([&](QDialog* d) {
    auto* files = Child<QListWidget>(d, "File1");
    // The list taking the focus must not make a choice of its own.
    const QString name = Child<QLineEdit>(d, "Text2")->text();
    // A widget gets the focus only in an active window, and the focus event has to be delivered
    // before the checks mean anything.
    QApplication::setActiveWindow(d);
    // A list that gets the focus by Tab can make its first item the current one, which is easily
    // taken for a click on it.
    files->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(files->selectedItems().isEmpty());
    EXPECT_EQ(Child<QLineEdit>(d, "Text2")->text(), name);
    // The logic must not have noticed a choice either, not just the widget.
    EXPECT_EQ(rig.window.File1.selected, "");
    emit files->itemClicked(files->item(0));
    QApplication::processEvents();
    ASSERT_EQ(files->selectedItems().size(), 1);
    EXPECT_EQ(files->selectedItems().front()->text(), QStringLiteral("a.mes"));
    Child<QPushButton>(d, "Command2")->click();
  });
}

TEST(DateiwahlView, PatternFolderAndTypedNameDriveTheLogic) {
  ViewRig rig;
  rig.Show([&](QDialog* d) {
    auto* pattern = Child<QLineEdit>(d, "Text1");
    pattern->setText(QStringLiteral("*.TXT"));
    // setText() does not emit textEdited, which stands for typing by the user, so it is sent by
    // hand.
    emit pattern->textEdited(pattern->text());
    auto* files = Child<QListWidget>(d, "File1");
    EXPECT_EQ(Items(files), QStringList{"notiz.txt"});
    // Back to "*.mes", which lists c.mes further down and later turns "neu" into "neu.mes".
    pattern->setText(QStringLiteral("*.mes"));
    emit pattern->textEdited(pattern->text());

    auto* folders = Child<QListWidget>(d, "Dir1");
    // Matched by its end, because an entry's text may have blanks before the folder's name.
    const QList<QListWidgetItem*> sub =
        folders->findItems(QStringLiteral("unter"), Qt::MatchEndsWith);
    ASSERT_EQ(sub.size(), 1);
    emit folders->itemActivated(sub.front());
    const QString unter = QString::fromStdString((rig.dir.path() / "unter").string());
    EXPECT_EQ(Child<QLineEdit>(d, "Text2")->text(), unter);
    EXPECT_EQ(Items(files), QStringList{"c.mes"});

    auto* name = Child<QLineEdit>(d, "Text2");
    name->setText(QStringLiteral("neu"));
    emit name->textEdited(name->text());
    Child<QPushButton>(d, "Command1")->click();
  });
  EXPECT_EQ(rig.settings.ChooserPath, (rig.dir.path() / "unter" / "neu.mes").string());
  EXPECT_EQ(rig.settings.ChooserFolder, (rig.dir.path() / "unter").string());
}

TEST(DateiwahlView, CloseBoxChoosesNothing) {
  ViewRig rig;
  rig.settings.ChooserPath = "vorschlag.mes";
  rig.Show([&](QDialog* d) {
    EXPECT_EQ(Child<QLineEdit>(d, "Text2")->text(), QStringLiteral("vorschlag.mes"));
    // reject() is also what the close box of a QDialog leads to. The proposal shown a moment ago
    // must be gone from the settings afterwards.
    d->reject();
  });
  EXPECT_EQ(rig.settings.ChooserPath, "");
  EXPECT_EQ(OpenChooser(), nullptr);
}

TEST(QtChooserFileSystem, ListsARealFolder) {
  test::TempDir dir;
  // Files and folders are created in the reverse of the order expected below, so a listing in
  // order of creation would not pass.
  dir.Write("b.mes", "x");
  dir.Write("A.mes", "x");
  std::filesystem::create_directory(dir.path() / "z");
  std::filesystem::create_directory(dir.path() / "Y");
  QtChooserFileSystem fs;
  const std::string folder = dir.path().string();
  EXPECT_TRUE(fs.IsFolder(folder));
  EXPECT_FALSE(fs.IsFolder(dir.File("b.mes")));
  EXPECT_FALSE(fs.IsFolder(dir.File("weg")));
  EXPECT_EQ(fs.Files(folder), (std::vector<std::string>{"A.mes", "b.mes"}));
  EXPECT_EQ(fs.Folders(folder), (std::vector<std::string>{"Y", "z"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(fs.Files(dir.File("weg")).empty());

  const std::vector<DriveEntry> drives = fs.Drives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().drive, "/");
  EXPECT_EQ(fs.DriveFolder("/"), std::optional<std::string>("/"));
  // A path that is not a volume has no folder to open in.
  EXPECT_EQ(fs.DriveFolder(dir.File("weg")), std::nullopt);
  const std::string drive = fs.DriveOf(folder);
  ASSERT_FALSE(drive.empty());
  // Which volume holds the temporary folder depends on the machine, for example "/" or "/tmp", so
  // the test asks only that it is the beginning of the path.
  EXPECT_EQ(folder.compare(0, drive.size(), drive), 0);
  EXPECT_EQ(fs.CurrentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace kv
