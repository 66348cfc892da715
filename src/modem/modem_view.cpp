/*
 * Builds the Qt widgets for the Modem logic and keeps the two in step. The constructor lays out
 * fields, buttons and traffic box and records each control of the logic next to its widget. User
 * actions go through Do, which first copies the real keyboard focus into the logic and then hands
 * the operation to Run. Render goes the other way, from the logic's state to the widgets, and both
 * share focus_applied_ to tell a focus move made by the logic from one made by the person.
 */
#include "modem/modem_view.h"

#include <QGridLayout>

#include "base/qt_widgets.h"

namespace kv {
namespace {

// The traffic box has no label of its own here; it is named as the other windows label it.
const std::string kTrafficName = "Ausgetauschte Daten";

}  // namespace

ModemView::ModemView(Modem& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent), logic_(logic) {
  setObjectName(QStringLiteral("Modem"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  // Column 2 stays empty as the gap between the left pair of columns (0 and 1) and the right pair
  // (3 and 4).
  grid->setColumnMinimumWidth(2, 24);

  struct Row {
    TextBox& box;
    const char* name;
    const Label& label;
    const char* label_name;
    Action changed;
  };
  // A null action means that an edit here starts no operation, while the value fields on the right
  // make Command3 the default button.
  const Row left[] = {
      {logic.TAKZ, "TAKZ", logic.Label1, "Label1", nullptr},
      {logic.TDAT, "TDAT", logic.Label2, "Label2", nullptr},
      {logic.TUHR, "TUHR", logic.Label3, "Label3", nullptr},
  };
  const Row right[] = {
      {logic.TMST, "TMST", logic.Label4, "Label4", [](Modem& m) { m.TMSTChange(); }},
      {logic.TPAR, "TPAR", logic.Label5, "Label5", [](Modem& m) { m.TPARChange(); }},
      {logic.TBEW, "TBEW", logic.Label6, "Label6", [](Modem& m) { m.TBEWChange(); }},
      {logic.TMEW, "TMEW", logic.Label7, "Label7", [](Modem& m) { m.TMEWChange(); }},
  };
  const auto place = [&](const Row& row, int line, int column) {
    auto* label = Named(new QLabel(this), row.label_name, row.label.caption);
    QLineEdit* edit = AddField(row.box, row.name, row.label, row.changed);
    label->setBuddy(edit);
    // The row is a local, but its label is a reference, so the stored address is that of the
    // Modem's own member and stays valid after the constructor.
    labels_.emplace_back(&row.label, label);
    grid->addWidget(label, line, column);
    grid->addWidget(edit, line, column + 1);
  };
  int line = 0;
  for (const Row& row : left) {
    place(row, line++, 0);
  }
  line = 0;
  for (const Row& row : right) {
    place(row, line++, 3);
  }
  grid->addWidget(AddButton(logic.Command2, "Command2", [](Modem& m) { m.Command2Click(); }), 4, 0,
                  1, 2);
  grid->addWidget(AddButton(logic.Command3, "Command3", [](Modem& m) { m.Command3Click(); }), 4, 3,
                  1, 2);
  grid->addWidget(AddButton(logic.Command1, "Command1", [](Modem& m) { m.Command1Click(); }), 5, 0,
                  1, 2);
  grid->addWidget(AddButton(logic.Command4, "Command4", [](Modem& m) { m.Command4Click(); }), 6, 0,
                  1, 5);
  grid->addWidget(AddButton(logic.Command5, "Command5", [](Modem& m) { m.Command5Click(); }), 7, 0,
                  1, 5);

  // The traffic box is not in fields_, so Do and Render handle it separately.
  datanz_ = new TrafficBox(this, "datanz", kTrafficName);
  datanz_->setMinimumHeight(150);
  grid->addWidget(datanz_, 8, 0, 1, 5);
  grid->setRowStretch(8, 1);
  datanz_->setMinimumWidth(600);
  FitWindow();
}

QLineEdit* ModemView::AddField(TextBox& box, const char* name, const Label& label, Action changed) {
  auto* edit = Named(new QLineEdit(this), name, label.caption);
  fields_.push_back({&box, edit});
  BindText(edit, box, [this, changed] {
    if (changed != nullptr) {
      Do([this, changed] { changed(logic_); });
    }
  });
  return edit;
}

QPushButton* ModemView::AddButton(const Button& button, const char* name, Action click) {
  auto* push = Named(new QPushButton(this), name, button.caption);
  // Enter presses only the default button the logic names, never the one that has the focus.
  push->setAutoDefault(false);
  commands_.push_back({&button, push});
  connect(push, &QPushButton::clicked, this,
          [this, click] { Do([this, click] { click(logic_); }); });
  return push;
}

void ModemView::Do(const std::function<void()>& op) {
  // Stays null when neither a field nor the traffic box has the focus, for example when a button
  // has it; any field the operation then flags counts as a move.
  focus_applied_ = nullptr;
  for (const Field& field : fields_) {
    field.box->has_focus = field.edit->hasFocus();
    if (field.box->has_focus) {
      focus_applied_ = field.box;
    }
  }
  logic_.datanz.has_focus = datanz_->hasFocus();
  if (logic_.datanz.has_focus) {
    focus_applied_ = &logic_.datanz;
  }
  Run(op);
}

void ModemView::Render() {
  setWindowTitle(QtUi::DisplayText(logic_.Caption));
  for (const auto& [label, widget] : labels_) {
    Show(widget, *label);
  }
  // If several fields are flagged, the last one in the order they were added wins.
  const TextBox* focus = nullptr;
  for (const Field& field : fields_) {
    Show(field.edit, *field.box);
    if (field.box->has_focus) {
      focus = field.box;
    }
  }
  for (const Command& command : commands_) {
    Show(command.push, *command.button);
  }
  datanz_->Show(logic_.datanz.text);
  // Only a move the logic made takes the focus; the person's own moves stay.
  if (focus != nullptr && focus != focus_applied_) {
    for (const Field& field : fields_) {
      if (field.box == focus) {
        field.edit->setFocus(Qt::OtherFocusReason);
      }
    }
    // Remembering the applied box keeps a later Render with the same flag from pulling the focus
    // back after the person has moved on.
    focus_applied_ = focus;
  }
}

}  // namespace kv
