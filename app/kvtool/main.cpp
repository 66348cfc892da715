// kvtool: the service program's jobs from the command line.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/qt_event_pump.h"
#include "base/qt_german.h"
#include "common/device_opener.h"
#include "kvtool/tool.h"
#include "link/qt_system_ports.h"

#if defined(_WIN32)
#include <io.h>
#define KV_ISATTY _isatty
#define KV_STDIN 0
#define KV_STDERR 2
#else
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_STDIN STDIN_FILENO
#define KV_STDERR STDERR_FILENO
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The serial port's own messages in German, like the rest.
  kv::InstallGermanQtTranslations(app);
  kv::SteadyClock clock;
  kv::QtEventPump pump;
  kv::ToolEnvironment env{
      clock,
      pump,
      [&clock](const std::string& device) { return kv::OpenDevice(device, clock); },
      "",  // KV.CFG and KVPORTS.CFG in the working directory
      std::cin,
      std::cout,
      std::cerr,
      KV_ISATTY(KV_STDIN) != 0,
      KV_ISATTY(KV_STDERR) != 0,
      [] { return kv::QtSystemPorts(); },
      [](const std::string& device) { return kv::DeviceExists(device); }};
  return kv::RunTool(std::vector<std::string>(argv + 1, argv + argc), env);
}
