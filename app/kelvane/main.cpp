// The service program: the main window on the port chosen in KV.CFG.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "base/clock.h"
#include "base/qt_german.h"
#include "base/qt_ui.h"
#include "base/settings.h"
#include "base/version.h"
#include "chooser/dateiwahl.h"
#include "chooser/dateiwahl_view.h"
#include "chooser/qt_chooser_file_system.h"
#include "common/device_opener.h"
#include "exchange/datenaustausch.h"
#include "exchange/datenaustausch_view.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/qt_system_ports.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "link/verbindungstest_view.h"
#include "modem/modem.h"
#include "modem/modem_view.h"
#include "power/power_monitor.h"
#include "power/power_monitor_view.h"
#include "shell/start.h"
#include "shell/start_view.h"
#include "tables/updatetab.h"
#include "tables/updatetab_view.h"
#include "update/firmware_kv3_verpacken.h"
#include "update/firmware_kv3_verpacken_view.h"
#include "update/program_update.h"
#include "update/program_update_view.h"

namespace {

bool HasArgument(int argc, char** argv, const char* wanted) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], wanted) == 0) {
      return true;
    }
  }
  return false;
}

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

// Without a display Qt aborts with an English message; say what is missing and how to get it.
bool GraphicalSessionMissing(int argc, char** argv) {
#if defined(__linux__)
  return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("QT_QPA_PLATFORM") &&
         !HasArgument(argc, argv, "-platform");
#else
  (void)argc;
  (void)argv;
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (HasArgument(argc, argv, "--version")) {
    std::cout << "kelvane (Wartung Kelvane) " << kv::kProgramVersion << "\n";
    return 0;
  }
  if (GraphicalSessionMissing(argc, argv)) {
    std::cerr << "kelvane: Das Programm braucht eine grafische Sitzung (X11 oder Wayland);\n"
                 "DISPLAY ist nicht gesetzt. Starten Sie es in der Arbeitsoberfläche, über\n"
                 "ssh -X, oder ohne Bildschirm unter einem virtuellen X-Server:\n"
                 "  xvfb-run -a kelvane   (Debian-Paket xvfb)\n";
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvane"));
  const QString no_translations = kv::InstallGermanQtTranslations(app);
  if (!no_translations.isEmpty()) {
    std::cerr << "kelvane: Qts deutsche Texte (qtbase_de.qm) fehlen in "
              << no_translations.toStdString() << " (Paket qt6-translations-l10n)\n";
  }

  kv::Settings settings;
  kv::SteadyClock clock;
  kv::QtUi ui;
  kv::PortMap ports;
  kv::StartWindows windows;
  // Each window owns its own port control, as each had its own serial control.
  const kv::RoutedComm::Opener opener = [&clock](const std::string& device) {
    return kv::OpenDevice(device, clock);
  };

  kv::RoutedComm verbindungstest_due(ports, opener);
  kv::Verbindungstest verbindungstest(verbindungstest_due, settings, clock, ui);
  ui.RegisterView<kv::Verbindungstest, kv::VerbindungstestView>();
  windows.Verbindungstest = &verbindungstest;

  // One file chooser for the whole run; the windows that read files take it as `Dateiwahl`.
  kv::QtChooserFileSystem chooser_files;
  kv::Dateiwahl dateiwahl(settings, ui, chooser_files);
  ui.RegisterView<kv::Dateiwahl, kv::DateiwahlView>();

  kv::RoutedComm datenaustausch_due(ports, opener);
  kv::Datenaustausch datenaustausch(datenaustausch_due, settings, clock, ui, dateiwahl);
  ui.RegisterView<kv::Datenaustausch, kv::DatenaustauschView>();
  windows.Datenaustausch = &datenaustausch;

  kv::RoutedComm power_monitor_due(ports, opener);
  kv::PowerMonitor power_monitor(power_monitor_due, settings, clock, ui);
  ui.RegisterView<kv::PowerMonitor, kv::PowerMonitorView>();
  windows.PowerMonitor = &power_monitor;

  kv::FirmwareKV3Verpacken packer(settings, ui);
  ui.RegisterView<kv::FirmwareKV3Verpacken, kv::FirmwareKV3VerpackenView>();
  windows.FirmwareKV3Verpacken = &packer;

  // The two program update windows, each with its own port control for the update link.
  kv::RoutedComm updatepro_duep(ports, opener);
  kv::updatepro update_kv2(updatepro_duep, settings, clock, ui, verbindungstest, dateiwahl);
  ui.RegisterView<kv::updatepro, kv::ProgramUpdateView>();
  windows.updatepro = &update_kv2;
  kv::RoutedComm updatepro_kv3_duep(ports, opener);
  kv::UpdateproKv3 update_kv3(updatepro_kv3_duep, settings, clock, ui, verbindungstest, dateiwahl);
  ui.RegisterView<kv::UpdateproKv3, kv::ProgramUpdateView>();
  windows.UpdateproKv3 = &update_kv3;

  kv::RoutedComm updatetab_duep(ports, opener);
  kv::updatetab update_tables(updatetab_duep, settings, clock, ui, verbindungstest, dateiwahl);
  ui.RegisterView<kv::updatetab, kv::UpdatetabView>();
  windows.updatetab = &update_tables;

  // The modem window keeps its port open while it is shown.
  kv::RoutedComm modem_due(ports, opener);
  kv::Modem modem(modem_due, settings, clock, ui);
  ui.RegisterView<kv::Modem, kv::ModemView>();
  windows.Modem = &modem;

  kv::Start start(settings, ui, windows);
  start.ComPortTips = [&ports] {
    return kv::ComPortTips(ports, kv::QtSystemPorts(), &kv::DeviceExists);
  };
  start.Load();
  kv::StartView view(start, ui);
  view.show();
  return QApplication::exec();
}
