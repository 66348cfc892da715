/*
 * Shows the menu of Start as Qt actions and sends their clicks back to it. The constructor ties
 * each action to its MenuItem in bindings_; from then on Render carries captions, states and tips
 * from the items to the actions. Clicks go through Run, which calls the handler, reports
 * exceptions, renders and ends the program when asked; the COM entries call ChooseCom directly.
 * The bindings point into logic_, so it has to outlive the view, and so does ui_, which the
 * destructor still uses.
 */
#include "shell/start_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <exception>

namespace kv {

StartView::StartView(Start& logic, QtUi& ui) : logic_(logic), ui_(ui) {
  setObjectName(QStringLiteral("Start"));
  resize(520, 60);
  QMenuBar* bar = menuBar();

  QMenu* datei = AddMenu(bar, logic_.MenuDatei, "MenuDatei");
  AddCommand(datei, logic_.MenuDateiEnde, "MenuDateiEnde", &Start::MenuDateiEndeClick);

  QMenu* update = AddMenu(bar, logic_.MenuUpdate, "MenuUpdate");
  AddCommand(update, logic_.MenuUpTab, "MenuUpTab", &Start::MenuUpTabClick);
  AddCommand(update, logic_.MenUpPro, "MenUpPro", &Start::MenUpProClick);

  AddCommand(bar, logic_.MenuVerb, "MenuVerb", &Start::MenuVerbClick);
  AddCommand(bar, logic_.MenuDaten, "MenuDaten", &Start::MenuDatenClick);

  QMenu* com = AddMenu(bar, logic_.MenueCOM, "MenueCOM");
  // A QMenu shows no tooltips by default, and the port descriptions appear there.
  com->setToolTipsVisible(true);
  connect(com, &QMenu::aboutToShow, this, [this] { Run(&Start::MenueCOMClick); });
  MenuItem* com_items[] = {&logic_.MenuCOM1, &logic_.MenuCOM2, &logic_.MenuCOM3, &logic_.MenuCOM4};
  const char* com_names[] = {"MenuCOM1", "MenuCOM2", "MenuCOM3", "MenuCOM4"};
  for (int i = 0; i < 4; ++i) {
    QAction* action = com->addAction(QString());
    action->setObjectName(QString::fromLatin1(com_names[i]));
    bindings_.push_back({action, com_items[i], {}});
    // ChooseCom takes a number and so does not fit Run; i counts from 0, hence i = 2 chooses COM3.
    connect(action, &QAction::triggered, this, [this, i] {
      logic_.ChooseCom(i + 1);
      Render();
    });
  }

  QMenu* tools = AddMenu(bar, logic_.MenueTools, "MenueTools");
  AddCommand(tools, logic_.MenueToolsFirmwareKV3, "MenueToolsFirmwareKV3",
             &Start::MenueToolsFirmwareKV3Click);
  AddCommand(tools, logic_.MenuPowerMonitor, "MenuPowerMonitor", &Start::MenuPowerMonitorClick);
  AddCommand(tools, logic_.MenuModem, "MenuModem", &Start::MenuModemClick);

  AddCommand(bar, logic_.MenuInfo, "MenuInfo", &Start::MenuInfoClick);

  ui_.SetParentWidget(this);
  ui_.AddOpenView(this);
  // The actions were created without text, so this first pass gives them their captions and hides
  // the entries not visible.
  Render();
}

StartView::~StartView() {
  ui_.RemoveOpenView(this);
}

QMenu* StartView::AddMenu(QMenuBar* bar, MenuItem& item, const char* name) {
  QMenu* menu = bar->addMenu(QString());
  menu->setObjectName(QString::fromLatin1(name));
  // Entry searches the names of actions, so the menu's own action needs the name as well. Binding
  // that action lets Render hide or disable a whole menu like a single entry.
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  bindings_.push_back({menu->menuAction(), &item, {}});
  return menu;
}

QAction* StartView::AddCommand(QWidget* parent, MenuItem& item, const char* name,
                               void (Start::*op)()) {
  auto* action = new QAction(QString(), parent);
  action->setObjectName(QString::fromLatin1(name));
  // Puts the action on display in its parent, be it a menu or the bar itself; being the parent
  // alone would not show it.
  parent->addAction(action);
  bindings_.push_back({action, &item, {}});
  connect(action, &QAction::triggered, this, [this, op] { Run(op); });
  return action;
}

QAction* StartView::Entry(const char* name) const {
  for (const Binding& b : bindings_) {
    if (b.action->objectName() == QLatin1String(name)) {
      return b.action;
    }
  }
  return nullptr;
}

void StartView::Run(void (Start::*op)()) {
  try {
    (logic_.*op)();
  } catch (const std::exception& e) {
    // The handler's Command was released while the exception unwound, so its command no longer
    // counts as running when this box opens.
    ui_.Message(std::string("Unerwarteter Fehler: ") + e.what());
  } catch (...) {
    ui_.Message("Unerwarteter Fehler");
  }
  // Also after a failure, since the handler may have changed items before it threw.
  Render();
  if (logic_.QuitRequested()) {
    QApplication::exit(0);
  }
}

void StartView::Render() {
  // Called after every wake-up of a wait: only what changed reaches the widgets.
  if (caption_.Changed(logic_.Caption)) {
    setWindowTitle(QString::fromStdString(logic_.Caption));
  }
  for (Binding& b : bindings_) {
    if (b.shown.Changed(*b.item)) {
      b.action->setText(QString::fromStdString(b.item->caption));
      b.action->setEnabled(b.item->enabled);
      b.action->setVisible(b.item->visible);
      const QString tip = QString::fromStdString(b.item->tip);
      // Without a tip the caption serves as tooltip, so setText has to come first: text() must
      // already be the new one.
      b.action->setToolTip(tip.isEmpty() ? b.action->text() : tip);
      b.action->setStatusTip(tip);
    }
  }
}

void StartView::closeEvent(QCloseEvent* event) {
  // Through Run, so that nothing thrown while saving escapes into Qt's event handling. While a
  // command runs the logic ignores the close box and the main window stays.
  Run(&Start::CloseBox);
  // CloseBox has given up its own Command by now, so Busy means that another command is still open
  // further up the call stack.
  if (logic_.Busy()) {
    event->ignore();
    return;
  }
  event->accept();
  // If saving threw, the quit flag is unset and Run did not exit; the program still ends here.
  QApplication::exit(0);
}

}  // namespace kv
