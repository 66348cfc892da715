#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "base/qt_ui.h"
#include "base/qt_widgets.h"
#include "modem/modem.h"

namespace kv {

// The modem test window: clock fields on the left, value fields on the right, the buttons under
// them and the traffic box at the bottom.
class ModemView final : public QtDialogView {
 public:
  ModemView(Modem& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  struct Field {
    TextBox* box;
    QLineEdit* edit;
  };
  struct Command {
    const Button* button;
    QPushButton* push;
  };

  // An operation of the logic, called for a user action.
  using Action = void (*)(Modem& logic);
  QLineEdit* AddField(TextBox& box, const char* name, const Label& label, Action changed);
  QPushButton* AddButton(const Button& button, const char* name, Action click);
  // Runs an operation after telling the logic where the focus is, so its focus moves start from
  // the person's.
  void Do(const std::function<void()>& op);

  Modem& logic_;
  std::vector<Field> fields_;
  std::vector<Command> commands_;
  std::vector<std::pair<const Label*, QLabel*>> labels_;
  TrafficBox* datanz_;
  const TextBox* focus_applied_ = nullptr;
};

}  // namespace kv
