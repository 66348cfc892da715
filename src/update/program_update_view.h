#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "base/qt_ui.h"
#include "update/program_update.h"

namespace kv {

// Both program update windows: the file box, the progress field with its bar, Start and Leave.
class ProgramUpdateView final : public QtDialogView {
 public:
  ProgramUpdateView(ProgramUpdateWindow& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  ProgramUpdateWindow& logic_;
  QCheckBox* ch_pro_;
  QLineEdit* go_;
  QProgressBar* bar_;
  QLabel* bar_text_;
  QPushButton* pro_start_;
  QPushButton* pro_end_;
};

}  // namespace kv
