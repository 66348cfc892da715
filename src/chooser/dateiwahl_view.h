#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "base/qt_ui.h"
#include "chooser/dateiwahl.h"

namespace kv {

// The chooser: drive list over folder list on the left, pattern, file list and name box on the
// right, "Abbrechen" and "O.K." below them.
class DateiwahlView final : public QtDialogView {
 public:
  DateiwahlView(Dateiwahl& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  void RenderDrives();
  void RenderFolders();
  void RenderFiles();

  Dateiwahl& logic_;
  QLabel* label1_;
  QComboBox* drive1_;
  QListWidget* dir1_;
  QLineEdit* text1_;
  QListWidget* file1_;
  QLineEdit* text2_;
  QPushButton* command1_;
  QPushButton* command2_;
  // What the lists show now, so a render lists the disk only when the folder or pattern changed.
  std::string shown_folder_;
  std::string shown_files_;
  bool listed_ = false;
  bool rendering_ = false;
};

}  // namespace kv
