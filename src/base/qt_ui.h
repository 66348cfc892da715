#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "base/controls.h"
#include "base/qt_event_pump.h"
#include "base/ui.h"

namespace kv {

class QtUi;

// What a view last copied of one control (or any comparable piece of state) into its widgets.
// Waits render the open views now and then (see QtUi::Yield); a view asks Changed before it
// touches Qt, so a render that finds its logic unchanged costs one comparison per control and no
// widget work.
template <class State>
class Rendered {
 public:
  // True, and remembered, when `now` differs from what was shown last (always the first time).
  bool Changed(const State& now) {
    if (shown_ && last_ == now) {
      return false;
    }
    last_ = now;
    shown_ = true;
    return true;
  }
  // True when `now` differs from what was shown last, without remembering it.
  bool Differs(const State& now) const { return !shown_ || !(last_ == now); }

 private:
  State last_{};
  bool shown_ = false;
};

// A view that copies its logic's state into its widgets.
class QtView {
 public:
  virtual ~QtView() = default;
  virtual void Render() = 0;
  // Whether Render would change anything now. A view that cannot tell cheaply says true.
  virtual bool HasChanges() const { return true; }
};

// Message boxes with the title "Kelvane" and no icon, modal windows made by registered view
// factories, and a pump that re-renders the open views so labels show progress during waits.
//
// A wait yields after every character that arrives; rendering at each of those passes would lay
// out and repaint a window many times for one reply. So Yield renders at most once in
// kRenderPeriod: a pass that comes sooner only shortens its sleep to the end of that period, so
// what changed shows at the latest then, however long the wait sleeps. A pass whose views have
// nothing to render (HasChanges) sleeps on. An operation renders once more when it ends
// (QtDialogView::Run).
class QtUi final : public Ui {
 public:
  using ViewFactory = std::function<QDialog*(Window& logic, QtUi& ui, QWidget* parent)>;

  // The view for a window's logic class: View(Logic&, QtUi&, QWidget* parent). Views are found
  // by the logic's own type, so a view is only ever given the logic it was written for.
  template <class Logic, class View>
  void RegisterView() {
    RegisterFactory(typeid(Logic), [](Window& logic, QtUi& ui, QWidget* parent) -> QDialog* {
      return new View(static_cast<Logic&>(logic), ui, parent);
    });
  }
  // A factory of one's own for a logic type (tests).
  void RegisterFactory(const std::type_info& logic_type, ViewFactory factory);
  void SetParentWidget(QWidget* parent) { parent_ = parent; }

  void Message(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowModal(Window& window) override;
  // A message box like Message's that does not wait for its OK, for news from beside a running
  // procedure (the line trace failing), which must go on undisturbed.
  void Notice(const std::string& text);
  void Yield(double max_sleep_seconds) override;

  void AddOpenView(QtView* view);
  void RemoveOpenView(QtView* view);
  void RenderOpenViews();
  // The open views show the logic's state as it is now (an operation starts from a rendered
  // window): the next render of a wait comes a period later.
  void MarkRendered() { since_render_.start(); }
  // How often the open views were rendered (by Yield, a message box or RenderOpenViews).
  std::uint64_t RenderPasses() const { return render_passes_; }

  static constexpr double kRenderPeriod = 0.05;  // seconds

  // Text for a Qt widget: UTF-8 with CR LF and lone CR as line breaks.
  static QString DisplayText(const std::string& text);

 private:
  QWidget* ActiveParent() const;
  bool AnyViewHasChanges() const;

  QtEventPump pump_;
  QWidget* parent_ = nullptr;
  std::map<std::type_index, ViewFactory> factories_;
  std::vector<QtView*> open_views_;
  QElapsedTimer since_render_;
  std::uint64_t render_passes_ = 0;
};

// The base of every modal window's view: runs the logic's operations so that nothing thrown
// escapes, re-renders afterwards and closes the dialog when the logic asks for it.
class QtDialogView : public QDialog, public QtView {
 public:
  QtDialogView(Window& logic, QtUi& ui, QWidget* parent);
  ~QtDialogView() override;

 protected:
  // Calls op as an operation of the window, shows anything unexpected in a message box, renders,
  // and closes the dialog once the logic has closed its window.
  void Run(const std::function<void()>& op);
  // Drives a Timer control of the logic: while it is enabled, tick runs (through Run) every
  // interval. The QTimer follows the control after every operation.
  void BindTimer(const Timer& timer, std::function<void()> tick);
  // Gives the dialog only a close box (no minimise, no maximise, no help) and a size that shows
  // its caption and every text whole. Every view calls it at the end of its constructor, once its
  // widgets and layout are made; it renders first, so the sizes are those of the logic's texts.
  void FitWindow();
  void showEvent(QShowEvent* event) override;
  // The close box and Escape go to the logic's CloseBox; the dialog closes only when the logic
  // closed its window.
  void reject() override;
  QtUi& ui() { return ui_; }

 private:
  struct BoundTimer {
    const Timer* control;
    QTimer* timer;
  };
  void Call(const std::function<void()>& op, bool as_operation);
  void SyncTimers();

  Window& logic_;
  QtUi& ui_;
  bool activated_ = false;
  bool fitted_ = false;
  std::vector<BoundTimer> timers_;
};

}  // namespace kv
