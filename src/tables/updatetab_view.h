#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "base/qt_ui.h"
#include "tables/updatetab.h"

namespace kv {

// The table update window: the three boxes at the left, Start and Leave at the right, the
// progress field Go and the progress bar across the bottom.
class UpdatetabView final : public QtDialogView {
 public:
  UpdatetabView(updatetab& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  void ConnectBox(QCheckBox* widget, CheckBox& box, std::function<void()> click);

  updatetab& logic_;
  QCheckBox* ch_mes_;
  QCheckBox* ch_par_;
  QCheckBox* ch_zuo_;
  QPushButton* tab_start_;
  QPushButton* tab_end_;
  QLineEdit* go_;
  QProgressBar* bar_;
  QLabel* bar_text_;
};

}  // namespace kv
