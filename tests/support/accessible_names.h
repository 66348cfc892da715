#pragma once
// Checks that a window offers every control to screen readers under a name.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <string>

namespace kv::test {

// Walks the accessibility tree under root (inner parts such as a combo box's list included) and
// fails for every control a person can use or read that has no name.
inline void ExpectEveryControlNamed(QWidget* root) {
  const auto walk = [](const auto& self, QAccessibleInterface* node, const std::string& path) {
    if (node == nullptr || !node->isValid()) {
      return;
    }
    const QAccessible::Role role = node->role();
    const std::string here =
        path + "/" + std::to_string(static_cast<int>(role)) + ":" +
        (node->object() != nullptr ? node->object()->objectName().toStdString() : std::string("?"));
    switch (role) {
      case QAccessible::PushButton:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::ComboBox:
      case QAccessible::EditableText:
      case QAccessible::List:
      case QAccessible::Table:
      case QAccessible::Tree:
      case QAccessible::SpinBox:
      case QAccessible::Chart:
      case QAccessible::Graphic:
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << here;
        break;
      default:
        break;
    }
    for (int i = 0; i < node->childCount(); ++i) {
      self(self, node->child(i), here);
    }
  };
  walk(walk, QAccessible::queryAccessibleInterface(root), "");
}

}  // namespace kv::test
