/*
 * Builds the program's windows, connects them to their port controls and to the shared settings,
 * port map and file chooser, and registers their views. The main window gets pointers to the other
 * windows, which stay members of the same object and live as long as it does.
 */
#include "program/program.h"

#include "chooser/dateiwahl_view.h"
#include "common/device_opener.h"
#include "exchange/datenaustausch_view.h"
#include "link/qt_system_ports.h"
#include "link/verbindungstest_view.h"
#include "modem/modem_view.h"
#include "power/power_monitor_view.h"
#include "tables/updatetab_view.h"
#include "update/firmware_kv3_verpacken_view.h"
#include "update/program_update_view.h"

namespace kv {

// Members are built in the order the class declares them, whatever the order here. A port control
// must be declared before its window, the chooser and the connection test before the windows that
// take them, and start last, because Windows() hands it the addresses of the others.
Program::Program(QtUi& ui, Clock& clock, const RoutedComm::Opener& opener)
    : verbindungstest_due(ports, opener),
      verbindungstest(verbindungstest_due, settings, clock, ui),
      dateiwahl(settings, ui, chooser_files),
      datenaustausch_due(ports, opener),
      datenaustausch(datenaustausch_due, settings, clock, ui, dateiwahl),
      power_monitor_due(ports, opener),
      power_monitor(power_monitor_due, settings, clock, ui),
      packer(settings, ui),
      updatepro_duep(ports, opener),
      update_kv2(updatepro_duep, settings, clock, ui, verbindungstest, dateiwahl),
      updatepro_kv3_duep(ports, opener),
      update_kv3(updatepro_kv3_duep, settings, clock, ui, verbindungstest, dateiwahl),
      updatetab_duep(ports, opener),
      update_tables(updatetab_duep, settings, clock, ui, verbindungstest, dateiwahl),
      modem_due(ports, opener),
      modem(modem_due, settings, clock, ui),
      start(settings, ui, Windows()) {
  ui.RegisterView<Verbindungstest, VerbindungstestView>();
  ui.RegisterView<Dateiwahl, DateiwahlView>();
  ui.RegisterView<Datenaustausch, DatenaustauschView>();
  ui.RegisterView<PowerMonitor, PowerMonitorView>();
  ui.RegisterView<FirmwareKV3Verpacken, FirmwareKV3VerpackenView>();
  ui.RegisterView<updatepro, ProgramUpdateView>();
  // Both program update windows are shown by the same view class.
  ui.RegisterView<UpdateproKv3, ProgramUpdateView>();
  ui.RegisterView<updatetab, UpdatetabView>();
  ui.RegisterView<Modem, ModemView>();
  // The COM entries say which device each opens and what the system says of it.
  start.ComPortTips = [this] { return ComPortTips(ports, QtSystemPorts(), &DeviceExists); };
}

StartWindows Program::Windows() {
  StartWindows windows;
  windows.Verbindungstest = &verbindungstest;
  windows.Datenaustausch = &datenaustausch;
  windows.PowerMonitor = &power_monitor;
  windows.updatetab = &update_tables;
  windows.updatepro = &update_kv2;
  windows.UpdateproKv3 = &update_kv3;
  windows.FirmwareKV3Verpacken = &packer;
  windows.Modem = &modem;
  return windows;
}

}  // namespace kv
