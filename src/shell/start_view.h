#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <vector>

#include "base/qt_ui.h"
#include "shell/start.h"

namespace kv {

// The main window: a menu bar and nothing else.
class StartView final : public QMainWindow, public QtView {
 public:
  StartView(Start& logic, QtUi& ui);
  ~StartView() override;
  void Render() override;

  // The menu entry of a control name, for tests.
  QAction* Entry(const char* name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Binding {
    QAction* action;
    MenuItem* item;
    Rendered<MenuItem> shown;
  };
  QMenu* AddMenu(QMenuBar* bar, MenuItem& item, const char* name);
  QAction* AddCommand(QWidget* parent, MenuItem& item, const char* name, void (Start::*op)());
  void Run(void (Start::*op)());

  Start& logic_;
  QtUi& ui_;
  std::vector<Binding> bindings_;
  Rendered<std::string> caption_;
};

}  // namespace kv
