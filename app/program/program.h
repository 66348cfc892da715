#pragma once

#include "base/clock.h"
#include "base/qt_ui.h"
#include "base/settings.h"
#include "chooser/dateiwahl.h"
#include "chooser/qt_chooser_file_system.h"
#include "exchange/datenaustausch.h"
#include "link/port_map.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "modem/modem.h"
#include "power/power_monitor.h"
#include "shell/start.h"
#include "tables/updatetab.h"
#include "update/firmware_kv3_verpacken.h"
#include "update/program_update.h"

namespace kv {

// The service program's windows as kelvane runs them: each window that talks to the device with
// its own port control on the run's port map (KVPORTS.CFG of the working directory), one file
// chooser for the whole run, every view registered, and the main window `start` over them.
// kelvane and the screenshot program make their windows here.
class Program {
 public:
  Program(QtUi& ui, Clock& clock, const RoutedComm::Opener& opener);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Settings settings;
  PortMap ports;

  RoutedComm verbindungstest_due;
  Verbindungstest verbindungstest;
  QtChooserFileSystem chooser_files;
  Dateiwahl dateiwahl;
  RoutedComm datenaustausch_due;
  Datenaustausch datenaustausch;
  RoutedComm power_monitor_due;
  PowerMonitor power_monitor;
  FirmwareKV3Verpacken packer;
  RoutedComm updatepro_duep;
  updatepro update_kv2;
  RoutedComm updatepro_kv3_duep;
  UpdateproKv3 update_kv3;
  RoutedComm updatetab_duep;
  updatetab update_tables;
  RoutedComm modem_due;  // the modem window keeps its port open while it is shown
  Modem modem;

  Start start;

 private:
  StartWindows Windows();
};

}  // namespace kv
