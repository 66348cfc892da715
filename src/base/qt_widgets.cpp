#include "base/qt_widgets.h"

namespace kv {

void NameWidget(QWidget* widget, const char* name, const std::string& caption) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setAccessibleName(QtUi::DisplayText(caption));
  widget->setAccessibleDescription(QString::fromUtf8(name));
}

void Show(QPushButton* widget, const Button& button) {
  widget->setText(QtUi::DisplayText(button.caption));
  widget->setEnabled(button.enabled);
  widget->setVisible(button.visible);
  if (widget->isDefault() != button.is_default) {
    widget->setDefault(button.is_default);
  }
}

void Show(QLabel* widget, const Label& label) {
  widget->setText(QtUi::DisplayText(label.caption));
  widget->setEnabled(label.enabled);
  widget->setVisible(label.visible);
}

void Show(QCheckBox* widget, const CheckBox& box) {
  widget->setText(QtUi::DisplayText(box.caption));
  widget->setChecked(box.checked);
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

void Show(QLineEdit* widget, const TextBox& box) {
  const QString text = QtUi::DisplayText(box.text);
  if (widget->text() != text) {
    widget->setText(text);
  }
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

}  // namespace kv
