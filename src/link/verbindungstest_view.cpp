#include "link/verbindungstest_view.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "base/qt_widgets.h"
#include "link/connection_test.h"
#include "link/link_texts.h"

namespace kv {
namespace {

// The pair's labels change at every probe. Sized once for the widest text they can show, they
// ask nothing of the layout when their text changes, so a probe repaints the two values and
// nothing else (a label whose size is fixed does not invalidate its window's layout).
void FixToWidest(QLabel* label, const std::vector<std::string>& texts) {
  const QFontMetrics metrics(label->font());
  int width = 0;
  for (const std::string& text : texts) {
    width = std::max(width, metrics.horizontalAdvance(QtUi::DisplayText(text)));
  }
  label->setFixedSize(width + 2 * label->margin() + 2, label->sizeHint().height());
}

std::vector<std::string> BaudTexts() {
  std::vector<std::string> texts;
  for (const LinePair& pair : kSearchList) {
    texts.emplace_back(pair.baud);
  }
  return texts;
}

}  // namespace

VerbindungstestView::VerbindungstestView(Verbindungstest& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      // The value labels are named by the caption of the label before them.
      label3_(Named(new QLabel(this), "Label3", logic.Label3.caption)),
      label1_(Named(new QLabel(this), "Label1", logic.Label1.caption)),
      baudanz_(Named(new ValueLabel(this), "Baudanz", logic.Label1.caption)),
      label2_(Named(new QLabel(this), "Label2", logic.Label2.caption)),
      paritaetanz_(Named(new ValueLabel(this), "Paritätanz", logic.Label2.caption)),
      com_(Named(new QLabel(this), "COM", "Schnittstelle")) {
  setObjectName(QStringLiteral("Verbindungstest"));
  QFont heading = label3_->font();
  if (heading.pointSizeF() > 0) {
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
  } else {
    heading.setPixelSize(heading.pixelSize() * 3 / 2);
  }
  heading.setBold(true);
  label3_->setFont(heading);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 16, 24, 16);
  grid->setHorizontalSpacing(16);
  grid->addWidget(label3_, 0, 0, 1, 2);
  grid->addWidget(label1_, 1, 0);
  grid->addWidget(baudanz_, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(label2_, 2, 0);
  grid->addWidget(paritaetanz_, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(com_, 3, 0, 1, 2);
  grid->setRowMinimumHeight(3, 32);
  // The room the caption asks for is shared by both columns, the values at the left of theirs.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  FixToWidest(baudanz_, BaudTexts());
  FixToWidest(paritaetanz_, {link_texts::ParityWord("E"), link_texts::ParityWord("O")});
  FitWindow();
}

void VerbindungstestView::Render() {
  if (caption_.Changed(logic_.Caption)) {
    setWindowTitle(QtUi::DisplayText(logic_.Caption));
  }
  QLabel* const widgets[] = {label3_, label1_, baudanz_, label2_, paritaetanz_, com_};
  const std::array<const Label*, 6> labels = Labels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    Show(widgets[i], *labels[i], shown_[i]);
  }
}

bool VerbindungstestView::HasChanges() const {
  const std::array<const Label*, 6> labels = Labels();
  bool changed = caption_.Differs(logic_.Caption);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    changed = changed || shown_[i].Differs(*labels[i]);
  }
  return changed;
}

std::array<const Label*, 6> VerbindungstestView::Labels() const {
  return {&logic_.Label3, &logic_.Label1,      &logic_.Baudanz,
          &logic_.Label2, &logic_.Paritaetanz, &logic_.COM};
}

}  // namespace kv
