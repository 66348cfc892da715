// The service program: the main window on the port chosen in KV.CFG.
#include <QApplication>
#include <memory>

#include "base/clock.h"
#include "base/qt_ui.h"
#include "base/settings.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/routed_comm.h"
#include "shell/start.h"
#include "shell/start_view.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvane"));

  kv::Settings settings;
  kv::SteadyClock clock;
  kv::QtUi ui;
  kv::PortMap ports;
  kv::StartWindows windows;

  kv::Start start(settings, ui, windows);
  start.Load();
  kv::StartView view(start, ui);
  view.show();
  return QApplication::exec();
}
