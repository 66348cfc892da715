#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/qt_ui.h"
#include "base/qt_widgets.h"
#include "exchange/datenaustausch.h"

namespace kv {

// The data exchange window: the three fields, the query buttons, the measured values under their
// heading and the traffic log, both in a fixed-pitch font.
class DatenaustauschView final : public QtDialogView {
 public:
  DatenaustauschView(Datenaustausch& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  QLabel* AddLabel(const char* name, const Label& label);
  QLineEdit* AddField(const char* name, const Label& label, TextBox& box);
  QPushButton* AddButton(const char* name, const Button& button, void (Datenaustausch::*click)());

  Datenaustausch& logic_;
  QLabel* label2_;
  QLineEdit* akz_;
  QLabel* label4_;
  QLineEdit* par_;
  QLabel* label5_;
  QLineEdit* mst_;
  QPushButton* abruf_y_;
  QPushButton* einzelabruf_;
  QPushButton* sammelabruf_;
  QPushButton* zyklischer_abruf_;
  QPushButton* abbruch_;
  QPushButton* zeitabruf_;
  QPushButton* duemstwal_;
  QPushButton* verlassen_;
  QLabel* label3_;
  QPlainTextEdit* mewanz_;
  QLabel* label1_;
  TrafficBox* datanz_;
  Rendered<std::string> mewanz_shown_;
};

}  // namespace kv
