/*
 * Lays out the packer window as one column and ties it to its logic object. BindText links the two
 * path fields with the logic's text boxes, from which both Start and closing take the paths.
 * Render goes the other way and shows the logic's captions and texts in the widgets.
 */
#include "update/firmware_kv3_verpacken_view.h"

#include <QVBoxLayout>

#include "base/qt_widgets.h"

namespace kv {

// The labels' captions also serve as the names given to the path fields, so each field is named
// like the label above it.
FirmwareKV3VerpackenView::FirmwareKV3VerpackenView(FirmwareKV3Verpacken& logic, QtUi& ui,
                                                   QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      la_quelle_(Named(new QLabel(this), "LaQuelle", logic.LaQuelle.caption)),
      text_quelle_(Named(new QLineEdit(this), "TextQuelle", logic.LaQuelle.caption)),
      la_ziel_(Named(new QLabel(this), "LaZiel", logic.LaZiel.caption)),
      text_ziel_(Named(new QLineEdit(this), "TextZiel", logic.LaZiel.caption)),
      co_start_(Named(new QPushButton(this), "CoStart", logic.CoStart.caption)) {
  setObjectName(QStringLiteral("FirmwareKV3Verpacken"));
  la_quelle_->setBuddy(text_quelle_);
  la_ziel_->setBuddy(text_ziel_);
  // Start is the window's one action: Enter in either field presses it.
  co_start_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(la_quelle_);
  layout->addWidget(text_quelle_);
  layout->addSpacing(8);
  layout->addWidget(la_ziel_);
  layout->addWidget(text_ziel_);
  layout->addSpacing(8);
  // The alignment keeps the button at its natural width; without it the button would fill the
  // whole row.
  layout->addWidget(co_start_, 0, Qt::AlignRight);
  setMinimumWidth(420);  // room for a path

  BindText(text_quelle_, logic_.TextQuelle);
  BindText(text_ziel_, logic_.TextZiel);
  connect(co_start_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.CoStartClick(); }); });
  FitWindow();
}

void FirmwareKV3VerpackenView::Render() {
  setWindowTitle(QtUi::DisplayText(logic_.Caption));
  Show(la_quelle_, logic_.LaQuelle);
  Show(la_ziel_, logic_.LaZiel);
  Show(co_start_, logic_.CoStart);
  Show(text_quelle_, logic_.TextQuelle);
  Show(text_ziel_, logic_.TextZiel);
}

}  // namespace kv
