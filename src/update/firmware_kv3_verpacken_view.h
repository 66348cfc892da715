/*
 * Declares the Qt side of the packer window, which shows the state of a logic object it refers to
 * but does not own.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/qt_ui.h"
#include "update/firmware_kv3_verpacken.h"

namespace kv {

// Two labelled path fields and Start.
class FirmwareKV3VerpackenView final : public QtDialogView {
 public:
  FirmwareKV3VerpackenView(FirmwareKV3Verpacken& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  FirmwareKV3Verpacken& logic_;
  // Children of the dialog, deleted by Qt.
  QLabel* la_quelle_;
  QLineEdit* text_quelle_;
  QLabel* la_ziel_;
  QLineEdit* text_ziel_;
  QPushButton* co_start_;
};

}  // namespace kv
