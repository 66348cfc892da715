/*
 * Builds the Qt widgets of the data exchange window around a Datenaustausch object, which holds
 * the state and runs the queries. A click goes through the handler made in AddButton to a method
 * of that object, and Render copies its captions, texts and button states to the widgets.
 */
#include "exchange/datenaustausch_view.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QVBoxLayout>

#include "base/qt_widgets.h"

namespace kv {
namespace {

QString Q(const std::string& text) {
  return QtUi::DisplayText(text);
}

// The family name is only a request. QFontInfo tells which font the system really picked, and if
// that one is proportional, the system's own fixed font takes its place.
QFont FixedFont() {
  QFont font(QStringLiteral("Courier"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  if (!QFontInfo(font).fixedPitch()) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  return font;
}

// Strips leading blanks only, as in " Amtskennzeichen"; a text that is empty or all blanks comes
// back unchanged.
std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? text : text.substr(start);
}

}  // namespace

// Members are initialised in the order the class declares them, and logic_ has to come before the
// buttons because AddButton reads it. The order in which the widgets are created is also Qt's
// default tab order.
DatenaustauschView::DatenaustauschView(Datenaustausch& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      label2_(AddLabel("Label2", logic.Label2)),
      akz_(AddField("AKZ", logic.Label2, logic.AKZ)),
      label4_(AddLabel("Label4", logic.Label4)),
      par_(AddField("Par", logic.Label4, logic.Par)),
      label5_(AddLabel("Label5", logic.Label5)),
      mst_(AddField("MST", logic.Label5, logic.MST)),
      abruf_y_(AddButton("Abruf_Y", logic.Abruf_Y, &Datenaustausch::Abruf_YClick)),
      einzelabruf_(AddButton("Einzelabruf", logic.Einzelabruf, &Datenaustausch::EinzelabrufClick)),
      sammelabruf_(AddButton("Sammelabruf", logic.Sammelabruf, &Datenaustausch::SammelabrufClick)),
      zyklischer_abruf_(AddButton("Zyklischer_Abruf", logic.Zyklischer_Abruf,
                                  &Datenaustausch::Zyklischer_AbrufClick)),
      abbruch_(AddButton("Abbruch", logic.Abbruch, &Datenaustausch::AbbruchClick)),
      zeitabruf_(AddButton("Zeitabruf", logic.Zeitabruf, &Datenaustausch::ZeitabrufClick)),
      duemstwal_(AddButton("duemstwal", logic.duemstwal, &Datenaustausch::duemstwalClick)),
      verlassen_(AddButton("Verlassen", logic.Verlassen, &Datenaustausch::VerlassenClick)),
      label3_(AddLabel("Label3", logic.Label3)),
      mewanz_(Named(new QPlainTextEdit(this), "mewanz", logic.Label3.caption)),
      label1_(AddLabel("Label1", logic.Label1)),
      datanz_(new TrafficBox(this, "datanz", logic.Label1.caption)) {
  setObjectName(QStringLiteral("Datenaustausch"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  const QFont fixed = FixedFont();
  // The heading label3_ shares the font of the values, or its columns would not stand above
  // theirs.
  for (QWidget* w : {static_cast<QWidget*>(label3_), static_cast<QWidget*>(mewanz_),
                     static_cast<QWidget*>(datanz_)}) {
    w->setFont(fixed);
  }
  const QFontMetrics metrics(fixed);
  // A full row of three entries and the scroll bar.
  mewanz_->setMinimumWidth(metrics.horizontalAdvance(QString(74, QLatin1Char('M'))) + 24);
  mewanz_->setMinimumHeight(metrics.lineSpacing() * 10);
  datanz_->setMinimumHeight(metrics.lineSpacing() * 8);
  // Wrapping would break a row of three entries and shift its columns.
  mewanz_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mewanz_->setReadOnly(true);
  mewanz_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* fields = new QGridLayout();
  fields->addWidget(label2_, 0, 0);
  fields->addWidget(akz_, 1, 0);
  fields->addWidget(label4_, 2, 0);
  fields->addWidget(par_, 3, 0);
  fields->addWidget(label5_, 4, 0);
  fields->addWidget(mst_, 5, 0);
  fields->setRowStretch(6, 1);
  auto* buttons = new QGridLayout();
  buttons->addWidget(abruf_y_, 0, 0);
  buttons->addWidget(einzelabruf_, 0, 1);
  buttons->addWidget(sammelabruf_, 1, 0);
  buttons->addWidget(zyklischer_abruf_, 1, 1);
  buttons->addWidget(zeitabruf_, 2, 0);
  buttons->addWidget(abbruch_, 2, 1);
  buttons->addWidget(duemstwal_, 3, 0, 1, 2);
  buttons->addWidget(verlassen_, 4, 1);
  auto* top = new QHBoxLayout();
  top->addLayout(fields);
  top->addSpacing(24);
  top->addLayout(buttons, 1);

  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addSpacing(8);
  column->addWidget(label3_);
  column->addWidget(mewanz_, 3);
  column->addWidget(label1_);
  column->addWidget(datanz_, 2);
  datanz_->setMinimumWidth(mewanz_->minimumWidth());
  FitWindow();
}

QLabel* DatenaustauschView::AddLabel(const char* name, const Label& label) {
  return Named(new QLabel(this), name, Trimmed(label.caption));
}

QLineEdit* DatenaustauschView::AddField(const char* name, const Label& label, TextBox& box) {
  auto* widget = Named(new QLineEdit(this), name, Trimmed(label.caption));
  BindText(widget, box);
  return widget;
}

QPushButton* DatenaustauschView::AddButton(const char* name, const Button& button,
                                           void (Datenaustausch::*click)()) {
  auto* widget = Named(new QPushButton(this), name, button.caption);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could then
  // press one and start a query.
  widget->setAutoDefault(false);
  // The handler outlives this call: click is copied, while logic refers to the Datenaustausch
  // object itself, which must live as long as the buttons can be pressed. The cyclic query loops
  // until AbbruchClick sets AbortRequested, so that click has to get through while the first
  // handler is still running.
  Datenaustausch& logic = logic_;
  connect(widget, &QPushButton::clicked, this,
          [this, &logic, click] { Run([&logic, click] { (logic.*click)(); }); });
  return widget;
}

void DatenaustauschView::Render() {
  setWindowTitle(Q(logic_.Caption));
  Show(label2_, logic_.Label2);
  Show(label4_, logic_.Label4);
  Show(label5_, logic_.Label5);
  Show(label3_, logic_.Label3);
  Show(label1_, logic_.Label1);
  // has_focus is a one-time request, set by Activate and EnableButtons. If it stayed set, each
  // later render would pull the cursor back to AKZ while someone types in another field.
  const auto show_field = [](QLineEdit* w, TextBox& box) {
    Show(w, box);
    if (box.has_focus) {
      box.has_focus = false;
      w->setFocus();
    }
  };
  show_field(akz_, logic_.AKZ);
  show_field(par_, logic_.Par);
  show_field(mst_, logic_.MST);
  Show(abruf_y_, logic_.Abruf_Y);
  Show(einzelabruf_, logic_.Einzelabruf);
  Show(sammelabruf_, logic_.Sammelabruf);
  Show(zyklischer_abruf_, logic_.Zyklischer_Abruf);
  Show(abbruch_, logic_.Abbruch);
  Show(zeitabruf_, logic_.Zeitabruf);
  Show(duemstwal_, logic_.duemstwal);
  Show(verlassen_, logic_.Verlassen);
  // setPlainText resets the cursor and the scroll position, so an unchanged text is not set again.
  // The UTF-8 form is shown here, not the raw bytes of mewanz.
  if (mewanz_shown_.Changed(logic_.MewanzShown())) {
    mewanz_->setPlainText(Q(logic_.MewanzShown()));
  }
  datanz_->Show(logic_.datanz.text);
}

}  // namespace kv
