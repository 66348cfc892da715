/*
 * Builds the chooser's dialog and ties its widgets to the logic. Signals copy the picked value out
 * of the widget and pass it to the logic through Run; Render goes the other way and sets the
 * widgets from the logic's state. The rendering_ flag keeps changes that Render makes in the file
 * list from coming back as clicks. Folders and files are listed again only when the path or
 * pattern they were drawn for has changed.
 */
#include "chooser/dateiwahl_view.h"

#include <QAbstractItemView>

#include <QGridLayout>

#include "base/qt_widgets.h"

namespace kv {
namespace {

// fromStdString reads the bytes as UTF-8, the encoding toStdString gives back in the handlers.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Holds a folder's full path, since the item's text is only its indented name.
constexpr int kPathRole = Qt::UserRole;

}  // namespace

DateiwahlView::DateiwahlView(Dateiwahl& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      label1_(Named(new QLabel(this), "Label1", "Überschrift")),
      drive1_(Named(new QComboBox(this), "Drive1", "Laufwerk")),
      dir1_(Named(new QListWidget(this), "Dir1", "Ordner")),
      text1_(Named(new QLineEdit(this), "Text1", "Dateimuster")),
      file1_(Named(new QListWidget(this), "File1", "Dateien")),
      text2_(Named(new QLineEdit(this), "Text2", "Dateiname")),
      command1_(Named(new QPushButton(this), "Command1", "O.K.")),
      command2_(Named(new QPushButton(this), "Command2", "Abbrechen")) {
  setObjectName(QStringLiteral("Dateiwahl"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // In a QDialog, Enter can press a button that has autoDefault, even from a text box.
  command2_->setAutoDefault(false);
  command1_->setAutoDefault(false);
  // The list the drive box opens is a control of its own for a screen reader; it belongs to
  // Drive1.
  drive1_->view()->setAccessibleName(QStringLiteral("Laufwerke"));
  drive1_->view()->setAccessibleDescription(QStringLiteral("Drive1"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1_, 0, 0, 1, 2);
  grid->addWidget(drive1_, 1, 0);
  // Spans two rows, so the folder list stands beside both the file list and the name box.
  grid->addWidget(dir1_, 2, 0, 2, 1);
  grid->addWidget(text1_, 1, 1);
  grid->addWidget(file1_, 2, 1);
  grid->addWidget(text2_, 3, 1);
  grid->addWidget(command2_, 4, 0);
  grid->addWidget(command1_, 4, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Room for a page of folders and files.
  dir1_->setMinimumSize(260, 220);
  file1_->setMinimumSize(260, 180);

  // activated comes only from the person's choice, so setCurrentIndex in RenderDrives does not
  // start a drive change.
  connect(drive1_, &QComboBox::activated, this, [this](int index) {
    const std::string drive = drive1_->itemData(index).toString().toStdString();
    Run([this, drive] { logic_.DriveChanged(drive); });
  });
  connect(dir1_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // The path is copied because clearing the list deletes its items, and a kept item pointer
    // would dangle.
    const std::string path = item->data(kPathRole).toString().toStdString();
    Run([this, path] { logic_.FolderChanged(path); });
  });
  // Needed beside currentItemChanged: a click on the row that is already current changes no row,
  // but must put its name back into the name box. When both signals come, the second FileClicked
  // sets the same values again.
  connect(file1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string name = item->text().toStdString();
    Run([this, name] { logic_.FileClicked(name); });
  });
  connect(file1_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // Taking the focus makes the first row current without selecting it: that is no choice.
    // Arrow keys select the row they move to.
    if (rendering_ || item == nullptr || !item->isSelected()) {
      return;
    }
    const std::string name = item->text().toStdString();
    Run([this, name] { logic_.FileClicked(name); });
  });
  connect(file1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const std::string name = item->text().toStdString();
    Run([this, name] { logic_.FileDoubleClicked(name); });
  });
  // The pattern box hands its text to the logic's own change operation, which stores it.
  connect(text1_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const std::string pattern = text.toStdString();
    Run([this, pattern] { logic_.PatternChanged(pattern); });
  });
  BindText(text2_, logic_.Text2);
  connect(command1_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.ConfirmChoice(); }); });
  connect(command2_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.CancelChoice(); }); });
  FitWindow();
}

void DateiwahlView::Render() {
  // Must stay set until the lists are done: clear and setCurrentItem on file1_ emit
  // currentItemChanged, which would otherwise call FileClicked and overwrite the name box.
  rendering_ = true;
  setWindowTitle(QString());
  Show(label1_, logic_.Label1);
  Show(command1_, logic_.Command1);
  Show(command2_, logic_.Command2);
  Show(text1_, logic_.Text1);
  Show(text2_, logic_.Text2);
  RenderDrives();
  RenderFolders();
  RenderFiles();
  if (logic_.Text2.has_focus && !text2_->hasFocus()) {
    text2_->setFocus();
    logic_.Text2.has_focus = false;
  }
  rendering_ = false;
}

void DateiwahlView::RenderDrives() {
  // The drives are read once for the life of the view; later renders only move the selection.
  if (!listed_) {
    listed_ = true;
    drive1_->clear();
    for (const DriveEntry& entry : logic_.DriveEntries()) {
      drive1_->addItem(Q(entry.label), Q(entry.drive));
    }
  }
  // Looks for the drive stored with the entry, not for its label, and gives -1 when there is none.
  int index = drive1_->findData(Q(logic_.Drive1.drive));
  if (index < 0 && !logic_.Drive1.drive.empty()) {
    // A drive that is not (or no longer) in the list still shows as the selection.
    drive1_->addItem(Q(logic_.Drive1.drive), Q(logic_.Drive1.drive));
    index = drive1_->count() - 1;
  }
  // An index of -1 shows the box without a selection.
  drive1_->setCurrentIndex(index);
}

void DateiwahlView::RenderFolders() {
  // The count lets the first render draw the list even if the path equals the initial
  // shown_folder_. Skipping an unchanged folder saves reading it again and keeps the row the
  // person is on.
  if (shown_folder_ == logic_.Dir1.path && dir1_->count() > 0) {
    return;
  }
  shown_folder_ = logic_.Dir1.path;
  dir1_->clear();
  for (const FolderEntry& entry : logic_.FolderEntries()) {
    // Two blanks per level: a folder at depth 2 is indented by four.
    auto* item = new QListWidgetItem(QString(entry.depth * 2, QLatin1Char(' ')) + Q(entry.name));
    item->setData(kPathRole, Q(entry.path));
    dir1_->addItem(item);
    if (entry.current) {
      dir1_->setCurrentItem(item);
    }
  }
}

void DateiwahlView::RenderFiles() {
  // The line break keeps folder and pattern apart, so that two different pairs do not run together
  // into the same key.
  const std::string key = logic_.File1.folder + '\n' + logic_.File1.pattern;
  if (key != shown_files_) {
    shown_files_ = key;
    file1_->clear();
    for (const std::string& name : logic_.FileEntries()) {
      file1_->addItem(Q(name));
    }
  }
  const QList<QListWidgetItem*> selected =
      logic_.File1.selected.empty() ? QList<QListWidgetItem*>()
                                    : file1_->findItems(Q(logic_.File1.selected), Qt::MatchExactly);
  // A selected file that the pattern hides loses its highlight, but File1.selected keeps its name,
  // so it is highlighted again when a pattern lets it through.
  if (selected.isEmpty()) {
    file1_->setCurrentItem(nullptr);
    // Current row and selection are separate in Qt, so both are taken away.
    file1_->clearSelection();
  } else if (file1_->currentItem() != selected.front() || !selected.front()->isSelected()) {
    file1_->setCurrentItem(selected.front());
  }
}

}  // namespace kv
