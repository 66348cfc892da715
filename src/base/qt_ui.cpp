#include "base/qt_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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

void QtUi::RegisterView(const std::string& window_name, ViewFactory factory) {
  factories_[window_name] = std::move(factory);
}

QWidget* QtUi::ActiveParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return parent_;
}

void QtUi::Message(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvane"), DisplayText(text),
                  QMessageBox::Ok, ActiveParent());
  // Every character as it stands: a text that looks like markup must not be rendered as such.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtUi::Confirm(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelvane"), DisplayText(text),
                  QMessageBox::Ok | QMessageBox::Cancel, ActiveParent());
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

void QtUi::ShowModal(Window& window) {
  const auto it = factories_.find(std::string(window.Name()));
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
  pump_.Yield(max_sleep_seconds);
  RenderOpenViews();
}

void QtUi::AddOpenView(QtView* view) {
  open_views_.push_back(view);
}

void QtUi::RemoveOpenView(QtView* view) {
  open_views_.erase(std::remove(open_views_.begin(), open_views_.end(), view), open_views_.end());
}

void QtUi::RenderOpenViews() {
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
  try {
    op();
  } catch (const std::exception& e) {
    ui_.Message(std::string("Unerwarteter Fehler: ") + e.what());
  } catch (...) {
    ui_.Message("Unerwarteter Fehler");
  }
  Render();
  if (logic_.CloseRequested()) {
    accept();
  }
}

void QtDialogView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Render();
  if (!activated_) {
    activated_ = true;
    // Activation runs once the window is on screen, from the event loop of the modal showing.
    QTimer::singleShot(0, this, [this] { Run([this] { logic_.Activate(); }); });
  }
}

void QtDialogView::reject() {
  // The close box and Escape close the window as the logic's own close would.
  logic_.Close();
  QDialog::reject();
}

}  // namespace kv
