#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/qt_event_pump.h"
#include "base/ui.h"

namespace kv {

class QtUi;

// A view that copies its logic's state into its widgets.
class QtView {
 public:
  virtual ~QtView() = default;
  virtual void Render() = 0;
};

// Message boxes with the title "Kelvane" and no icon, modal windows made by registered view
// factories, and a pump that re-renders every open view so labels show progress during waits.
class QtUi final : public Ui {
 public:
  using ViewFactory = std::function<QDialog*(Window& logic, QtUi& ui, QWidget* parent)>;

  void RegisterView(const std::string& window_name, ViewFactory factory);
  void SetParentWidget(QWidget* parent) { parent_ = parent; }

  void Message(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowModal(Window& window) override;
  void Yield(double max_sleep_seconds) override;

  void AddOpenView(QtView* view);
  void RemoveOpenView(QtView* view);
  void RenderOpenViews();

  // Text for a Qt widget: UTF-8 with CR LF and lone CR as line breaks.
  static QString DisplayText(const std::string& text);

 private:
  QWidget* ActiveParent() const;

  QtEventPump pump_;
  QWidget* parent_ = nullptr;
  std::map<std::string, ViewFactory> factories_;
  std::vector<QtView*> open_views_;
};

// The base of every modal window's view: runs the logic's operations so that nothing thrown
// escapes, re-renders afterwards and closes the dialog when the logic asks for it.
class QtDialogView : public QDialog, public QtView {
 public:
  QtDialogView(Window& logic, QtUi& ui, QWidget* parent);
  ~QtDialogView() override;

 protected:
  // Calls op, shows anything unexpected in a message box, renders, closes when asked to.
  void Run(const std::function<void()>& op);
  void showEvent(QShowEvent* event) override;
  void reject() override;
  QtUi& ui() { return ui_; }

 private:
  Window& logic_;
  QtUi& ui_;
  bool activated_ = false;
};

}  // namespace kv
