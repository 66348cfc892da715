/*
 * Puts the update window on screen and links it to its logic object, which holds the whole state.
 * A click travels through Run into the logic, which changes its own controls. Render then copies
 * captions, ticks, enabled states, texts and progress from there into the Qt widgets. A new
 * control therefore needs a widget, a place in the grid and a line in Render, and a connection if
 * the user can operate it.
 */
#include "tables/updatetab_view.h"

#include <QGridLayout>
#include <algorithm>

#include "base/qt_widgets.h"

namespace kv {

// The widgets get this dialog as their parent, so Qt deletes them with it and the member pointers
// own nothing.
UpdatetabView::UpdatetabView(updatetab& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      ch_mes_(Named(new QCheckBox(this), "ChMes", logic.ChMes.caption)),
      ch_par_(Named(new QCheckBox(this), "ChPar", logic.ChPar.caption)),
      ch_zuo_(Named(new QCheckBox(this), "ChZuo", logic.ChZuo.caption)),
      tab_start_(Named(new QPushButton(this), "TabStart", logic.TabStart.caption)),
      tab_end_(Named(new QPushButton(this), "TabEnd", logic.TabEnd.caption)),
      go_(Named(new QLineEdit(this), "Go", "Status")),
      bar_(Named(new QProgressBar(this), "Fortschritt", "Fortschritt")),
      bar_text_(Named(new QLabel(this), "FortschrittText", "Fortschritt")) {
  setObjectName(QStringLiteral("updatetab"));
  // Setting the flags replaces the whole set, which leaves a title bar and a close button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  go_->setReadOnly(true);
  // Room for every mark of an upload: 36 after a switch-over.
  go_->setMinimumWidth(go_->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('>'))) + 16);
  bar_->setTextVisible(true);
  bar_->setMinimumWidth(180);
  // Push buttons in a Qt dialog are auto-default, so Enter could press one unintentionally; with
  // this off it neither starts an upload nor leaves the window.
  tab_start_->setAutoDefault(false);
  tab_end_->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 12);
  grid->setHorizontalSpacing(24);
  grid->addWidget(ch_mes_, 0, 0);
  grid->addWidget(ch_par_, 1, 0);
  grid->addWidget(ch_zuo_, 2, 0);
  grid->addWidget(tab_start_, 0, 1);
  // Leave sits between the second and the third box.
  grid->addWidget(tab_end_, 1, 1, 2, 1, Qt::AlignVCenter);
  // Go spans boxes and buttons; the bar and its text follow on rows of their own.
  grid->addWidget(go_, 3, 0, 1, 2);
  grid->addWidget(bar_, 4, 0, 1, 2);
  grid->addWidget(bar_text_, 5, 0, 1, 2);
  grid->setRowMinimumHeight(3, 32);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  // Wide enough that the progress text never makes the window grow during an upload.
  go_->setMinimumWidth(std::max(go_->minimumWidth(), 600));

  ConnectBox(ch_mes_, logic_.ChMes, [this] { logic_.ChMesClick(); });
  ConnectBox(ch_par_, logic_.ChPar, [this] { logic_.ChParClick(); });
  ConnectBox(ch_zuo_, logic_.ChZuo, [this] { logic_.ChZuoClick(); });
  connect(tab_start_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.TabStartClick(); }); });
  connect(tab_end_, &QPushButton::clicked, this, [this] { Run([this] { logic_.TabEndClick(); }); });
  FitWindow();
}

// The new tick must reach the logic before click runs, because LoadTableFile reads it to decide
// whether to open the chooser. The signal is clicked, not toggled: Qt does not emit it when code
// sets the tick, so Render cannot start a load. The lambda keeps the address of box, which must
// outlive the connection.
void UpdatetabView::ConnectBox(QCheckBox* widget, CheckBox& box, std::function<void()> click) {
  CheckBox* state = &box;
  connect(widget, &QCheckBox::clicked, this, [this, state, click](bool checked) {
    Run([state, click, checked] {
      state->checked = checked;
      click();
    });
  });
}

void UpdatetabView::Render() {
  setWindowTitle(QtUi::DisplayText(logic_.Caption));
  Show(ch_mes_, logic_.ChMes);
  Show(ch_par_, logic_.ChPar);
  Show(ch_zuo_, logic_.ChZuo);
  Show(tab_start_, logic_.TabStart);
  Show(tab_end_, logic_.TabEnd);
  Show(go_, logic_.Go);
  const ProgressBar& bar = logic_.Fortschritt;
  bar_->setVisible(bar.visible);
  bar_text_->setVisible(bar.visible);
  // Qt shows a busy animation when minimum and maximum are both 0, hence at least 1. The maximum
  // is set before the value because Qt ignores a value outside the current range.
  bar_->setMaximum(std::max(1, bar.maximum));
  // Clamped to the same bounds: with a maximum of 64, a value of 70 shows as 64.
  bar_->setValue(std::clamp(bar.value, 0, std::max(1, bar.maximum)));
  bar_text_->setText(QtUi::DisplayText(bar.text));
}

}  // namespace kv
