// What a wait costs: the CPU time of a 1.0 s ReceiveAny on a silent pseudo-terminal through the
// real Qt serial port and event pump, against the wall time it takes.
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

#include "base/clock.h"
#include "base/qt_event_pump.h"
#include "base/settings.h"
#include "link/qt_comm_control.h"
#include "link/serial_port.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int master = -1;
  int slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  kv::QtCommControl comm(name);
  kv::Settings settings;
  kv::SteadyClock clock;
  kv::QtEventPump pump;
  kv::SerialPort port(comm, settings, clock, pump);
  port.OpenPort();

  constexpr int kRuns = 5;
  std::printf("ReceiveAny on a silent pty (%s), %d runs\n", name, kRuns);
  double total_cpu = 0;
  double total_wall = 0;
  for (int i = 0; i < kRuns; ++i) {
    const double cpu0 = CpuSeconds();
    const double wall0 = clock.Now();
    const std::string got = port.ReceiveAny();
    const double wall = clock.Now() - wall0;
    const double cpu = CpuSeconds() - cpu0;
    total_cpu += cpu;
    total_wall += wall;
    std::printf("  run %d: wall %.4f s, cpu %.4f s (%.2f %%), %zu bytes\n", i + 1, wall, cpu,
                100.0 * cpu / wall, got.size());
  }
  // A wait sleeps until data, an event or its deadline: a silent line must cost next to nothing.
  constexpr double kGoalPercent = 0.2;
  const double share = 100.0 * total_cpu / total_wall;
  std::printf("total: wall %.3f s, cpu %.4f s, cpu/wall %.2f %% (goal: under %.1f %%: %s)\n",
              total_wall, total_cpu, share, kGoalPercent, share < kGoalPercent ? "met" : "missed");
  port.ClosePort();
  close(master);
  close(slave);
  return 0;
}
