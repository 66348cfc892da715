#pragma once

#include <QLabel>
#include <array>
#include <string>

#include "base/qt_ui.h"
#include "link/verbindungstest.h"

namespace kv {

// The connection test window: a heading, the pair being tried and the port.
class VerbindungstestView final : public QtDialogView {
 public:
  VerbindungstestView(Verbindungstest& logic, QtUi& ui, QWidget* parent);
  void Render() override;
  bool HasChanges() const override;

 private:
  // The labels of the logic, in the order of shown_.
  std::array<const Label*, 6> Labels() const;

  Verbindungstest& logic_;
  QLabel* label3_;
  QLabel* label1_;
  QLabel* baudanz_;
  QLabel* label2_;
  QLabel* paritaetanz_;
  QLabel* com_;
  // What was last shown of the caption and of each label, in the order above.
  Rendered<std::string> caption_;
  Rendered<Label> shown_[6];
};

}  // namespace kv
