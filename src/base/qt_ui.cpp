#include "base/qt_ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace kv {

QString QtUi::DisplayText(const std::string& text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

void QtUi::RegisterFactory(const std::type_info& logic_type, ViewFactory factory) {
  factories_[std::type_index(logic_type)] = std::move(factory);
}

QWidget* QtUi::ActiveParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return parent_;
}

void QtUi::Message(const std::string& text) {
  // What the logic set before the message must be on screen behind it.
  RenderOpenViews();
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvane"), DisplayText(text),
                  QMessageBox::Ok, ActiveParent());
  // Every character as it stands: a text that looks like markup must not be rendered as such.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtUi::Notice(const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Kelvane"), DisplayText(text),
                              QMessageBox::Ok, ActiveParent());
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowModality(Qt::NonModal);
  box->setAccessibleName(QStringLiteral("Hinweis"));
  box->setAccessibleDescription(QStringLiteral("Notice"));
  box->show();
}

bool QtUi::Confirm(const std::string& text) {
  RenderOpenViews();
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvane"), DisplayText(text),
                  QMessageBox::Ok | QMessageBox::Cancel, ActiveParent());
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

void QtUi::ShowModal(Window& window) {
  const auto it = factories_.find(std::type_index(typeid(window)));
  if (it == factories_.end()) {
    Message("Fenster nicht verfügbar: " + std::string(window.Name()));
    return;
  }
  window.ClearClose();
  window.Load();
  QDialog* dialog = it->second(window, *this, ActiveParent());
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  if (!window.CloseRequested()) {
    dialog->exec();
  }
  delete dialog;
}

void QtUi::Yield(double max_sleep_seconds) {
  const double since =
      since_render_.isValid() ? static_cast<double>(since_render_.nsecsElapsed()) * 1e-9 : 1e9;
  if (since >= kRenderPeriod) {
    RenderOpenViews();
  } else if (max_sleep_seconds > 0.0 && AnyViewHasChanges()) {
    max_sleep_seconds = std::min(max_sleep_seconds, std::max(kRenderPeriod - since, kMinSleep));
  }
  pump_.Yield(max_sleep_seconds);
}

bool QtUi::AnyViewHasChanges() const {
  return std::any_of(open_views_.begin(), open_views_.end(),
                     [](const QtView* view) { return view->HasChanges(); });
}

void QtUi::AddOpenView(QtView* view) {
  open_views_.push_back(view);
}

void QtUi::RemoveOpenView(QtView* view) {
  open_views_.erase(std::remove(open_views_.begin(), open_views_.end(), view), open_views_.end());
}

void QtUi::RenderOpenViews() {
  ++render_passes_;
  since_render_.start();
  for (QtView* view : open_views_) {
    view->Render();
  }
}

QtDialogView::QtDialogView(Window& logic, QtUi& ui, QWidget* parent)
    : QDialog(parent), logic_(logic), ui_(ui) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  ui_.AddOpenView(this);
}

QtDialogView::~QtDialogView() {
  ui_.RemoveOpenView(this);
}

void QtDialogView::Run(const std::function<void()>& op) {
  Call(op, true);
}

void QtDialogView::Call(const std::function<void()>& op, bool as_operation) {
  // Between operations nothing changes the logic, so the window is up to date now: an operation
  // shorter than a render period is rendered once, when it ends.
  ui_.MarkRendered();
  try {
    if (as_operation) {
      const Window::Operation running(logic_);
      op();
    } else {
      op();
    }
  } catch (const std::exception& e) {
    ui_.Message(std::string("Unerwarteter Fehler: ") + e.what());
  } catch (...) {
    ui_.Message("Unerwarteter Fehler");
  }
  Render();
  SyncTimers();
  if (logic_.CloseRequested()) {
    for (const BoundTimer& bound : timers_) {
      bound.timer->stop();
    }
    accept();
  }
}

void QtDialogView::BindTimer(const Timer& timer, std::function<void()> tick) {
  auto* qt_timer = new QTimer(this);
  qt_timer->setTimerType(Qt::PreciseTimer);
  connect(qt_timer, &QTimer::timeout, this, [this, tick = std::move(tick)] { Run(tick); });
  timers_.push_back({&timer, qt_timer});
  SyncTimers();
}

void QtDialogView::SyncTimers() {
  for (const BoundTimer& bound : timers_) {
    const int ms = std::max(1, static_cast<int>(bound.control->interval * 1000.0 + 0.5));
    if (bound.control->enabled && !logic_.CloseRequested()) {
      if (!bound.timer->isActive() || bound.timer->interval() != ms) {
        bound.timer->start(ms);
      }
    } else if (bound.timer->isActive()) {
      bound.timer->stop();
    }
  }
}

void QtDialogView::FitWindow() {
  fitted_ = true;
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Render();
  // A window manager draws the caption in a bold title font beside its buttons; room for the
  // caption in that font and for the buttons keeps it from being cut. The caption has no widget
  // of its own, so an empty item of its width holds the place in the layout.
  QFont title = QApplication::font("QMdiSubWindowTitleBar");
  title.setBold(true);
  const QFontMetrics metrics(title);
  const int caption = metrics.horizontalAdvance(windowTitle()) + 8 * metrics.height();
  if (QLayout* content = layout()) {
    auto* room = new QSpacerItem(caption, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(content)) {
      // Across all columns, so the width goes where the texts are, not into one column.
      grid->addItem(room, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    } else {
      content->addItem(room);
    }
    // The size follows the texts as the logic changes them; a window of fixed size also tells
    // window managers that it has nothing to maximise.
    content->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    setFixedSize(std::max(sizeHint().width(), caption), sizeHint().height());
  }
  adjustSize();
}

void QtDialogView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!fitted_) {
    // A view that sizes itself may cut its caption and offers whatever buttons Qt's defaults give.
    qWarning("%s: the view does not call FitWindow()", qUtf8Printable(objectName()));
    fitted_ = true;
  }
  Render();
  if (!activated_) {
    activated_ = true;
    // Activation runs once the window is on screen, from the event loop of the modal showing.
    QTimer::singleShot(0, this, [this] { Run([this] { logic_.Activate(); }); });
  }
}

void QtDialogView::reject() {
  // While an operation runs this is a nested call from its wait: the logic decides, and the
  // dialog stays until the logic has closed its window.
  // CloseBox itself is not an operation that keeps the window open.
  Call([this] { logic_.CloseBox(); }, false);
}

}  // namespace kv
