#pragma once
// The window rig on screen: the window's view registered with a real Qt Ui, offscreen, in real
// time, and a watchdog on every message box.
//
// A view test that meets a box it did not expect would otherwise wait for ever for a person to
// press OK. The watchdog looks for boxes every few milliseconds while the rig lives; a box goes
// to the test's `on_box` handler when it has one, else the test fails at once with the box's
// text and the box is closed, so the test runs on to its end instead of hanging.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/qt_ui.h"
#include "support/qt_app.h"
#include "support/window_rig.h"

namespace kv::test {

template <class View>
struct RigKind {
  using Clock = SteadyClock;
  using Ui = QtUi;
};

// The visible top-level dialog of that object name, nullptr when none is open.
inline QDialog* OpenDialog(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(w)) {
        return dialog;
      }
    }
  }
  return nullptr;
}

// The message box on screen, nullptr when none is.
inline QMessageBox* OpenBox() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

template <class Logic, class View, class ClockT>
class RigScreen {
 public:
  // The window's view, made on first use and not shown (ShowWindow shows one of its own).
  View& view() {
    if (!view_) {
      view_ = std::make_unique<View>(*logic_, *ui_, nullptr);
    }
    return *view_;
  }
  // A control of the window on screen, else of view().
  template <class W>
  W* Find(const char* name) {
    QWidget* root = OpenWindow();
    if (root == nullptr) {
      root = &view();
    }
    return root->findChild<W*>(QString::fromUtf8(name));
  }
  // The window's dialog while ShowWindow shows it.
  QDialog* OpenWindow() const {
    QDialog* shown = OpenDialog(object_name_);
    return shown != nullptr && shown != view_.get() ? shown : nullptr;
  }

  // Shows the window modally through the Ui, as the program does, and returns once it has
  // closed. `act` plays the person once, as soon as the window is on screen and its
  // activation has run; should the window still be open `limit_ms` later, the test fails and
  // the window is closed.
  void ShowWindow(const std::function<void(QDialog&)>& act, int limit_ms = 20000) {
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QDialog* open = OpenWindow();
      if (open == nullptr || acted || !ready()) {
        return;
      }
      acted = true;
      act(*open);
    });
    poll.start(5);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
      if (QDialog* open = OpenWindow()) {
        ADD_FAILURE() << object_name_.toStdString() << " still open after " << limit_ms << " ms";
        open->done(0);
      }
    });
    limit.start(limit_ms);
    ui_->ShowModal(*logic_);
    EXPECT_TRUE(acted) << object_name_.toStdString() << " was never on screen";
  }

  // When the window counts as ready for the person (ShowWindow); by default once shown.
  std::function<bool()> ready = [] { return true; };
  // Takes every box while set and answers it (the box stays until the handler closes it).
  std::function<void(QMessageBox&)> on_box;
  // The texts of every box the watchdog met, expected or not.
  QStringList boxes;

 protected:
  void AttachScreen(Logic& logic, QtUi& ui) {
    QtApp();
    logic_ = &logic;
    ui_ = &ui;
    object_name_ =
        QString::fromUtf8(logic.Name().data(), static_cast<qsizetype>(logic.Name().size()));
    ui.RegisterView<Logic, View>();
    watchdog_ = std::make_unique<QTimer>();
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] { Watch(); });
    watchdog_->start(2);
  }
  void DetachScreen() {
    watchdog_.reset();
    view_.reset();
  }

 private:
  void Watch() {
    QMessageBox* box = OpenBox();
    if (box == nullptr || box == answering_) {
      return;
    }
    answering_ = box;
    boxes << box->text();
    if (on_box) {
      on_box(*box);
    } else {
      ADD_FAILURE() << "unexpected message box: " << box->text().toStdString();
      box->done(QMessageBox::Cancel);
    }
  }

  Logic* logic_ = nullptr;
  QtUi* ui_ = nullptr;
  QString object_name_;
  std::unique_ptr<View> view_;
  std::unique_ptr<QTimer> watchdog_;
  QPointer<QMessageBox> answering_;  // handed over, until it closes
};

}  // namespace kv::test
