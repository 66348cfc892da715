/*
 * Draws a ProgramUpdateWindow with Qt widgets and passes clicks back to it. The constructor builds
 * the widgets once, the click handlers go through Run into the window logic, and Render copies the
 * logic's state to the widgets. The view keeps no copy of that state; the logic object is held by
 * reference and has to outlive it.
 */
#include "update/program_update_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/qt_widgets.h"

namespace kv {

ProgramUpdateView::ProgramUpdateView(ProgramUpdateWindow& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      ch_pro_(Named(new QCheckBox(this), "ChPro", logic.ChPro.caption)),
      go_(Named(new QLineEdit(this), "Go", "Fortschritt")),
      bar_(Named(new QProgressBar(this), "Pages", "Gesendete Seiten")),
      bar_text_(Named(new QLabel(this), "PagesText", "Gesendete Seiten")),
      pro_start_(Named(new QPushButton(this), "ProStart", logic.ProStart.caption)),
      pro_end_(Named(new QPushButton(this), "proEnd", logic.proEnd.caption)) {
  setObjectName(
      QString::fromUtf8(logic.Name().data(), static_cast<qsizetype>(logic.Name().size())));
  go_->setReadOnly(true);
  go_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  bar_->setTextVisible(true);
  bar_text_->setMinimumHeight(bar_text_->fontMetrics().height());
  // Qt makes push buttons in a dialog auto-default, so without these two calls the Enter key could
  // press one of them.
  pro_start_->setAutoDefault(false);
  pro_end_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(ch_pro_);
  layout->addWidget(go_);
  layout->addWidget(bar_);
  layout->addWidget(bar_text_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pro_start_);
  buttons->addStretch(1);
  buttons->addWidget(pro_end_);
  layout->addLayout(buttons);
  setMinimumWidth(480);  // room for the progress line

  // The new state is stored first because ChProClick reads it to choose between loading and
  // forgetting. The clicked signal, unlike toggled, is not sent when code sets the box, so
  // unticking from the logic does not call back here.
  connect(ch_pro_, &QCheckBox::clicked, this, [this](bool checked) {
    Run([this, checked] {
      logic_.ChPro.checked = checked;
      logic_.ChProClick();
    });
  });
  connect(pro_start_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.ProStartClick(); }); });
  connect(pro_end_, &QPushButton::clicked, this, [this] { Run([this] { logic_.proEndClick(); }); });
  FitWindow();
}

void ProgramUpdateView::Render() {
  setWindowTitle(QtUi::DisplayText(logic_.Caption));
  Show(ch_pro_, logic_.ChPro);
  Show(go_, logic_.Go);
  // The progress row is always there, empty until pages go, so nothing moves when a run starts.
  bar_->setMaximum(std::max(1, logic_.Pages.maximum));
  // Set after the maximum, since QProgressBar ignores a value outside its range. The maximum is at
  // least 1 because a range of 0 to 0 would show a busy bar instead of an empty one.
  bar_->setValue(logic_.Pages.visible ? logic_.Pages.value : 0);
  bar_text_->setText(logic_.Pages.visible ? QString::fromStdString(logic_.Pages.text) : QString());
  Show(pro_start_, logic_.ProStart);
  Show(pro_end_, logic_.proEnd);
}

}  // namespace kv
