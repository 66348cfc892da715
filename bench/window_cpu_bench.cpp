// What the windows cost while they wait: the process's CPU time over wall time, in percent of
// one core, with the real views on the display of the environment (scripts/window-bench.sh runs
// it under Xvfb) and kelvane-sim with line time on a pseudo-terminal in its own process:
//   - the idle main window;
//   - the connection test on a silent port (a device that answers nothing);
//   - the power monitor at one exchange a second, its chart just started;
//   - the same with the chart filled to its 3,600 statuses (filled in virtual time first through
//     a simulated device in this process, then monitored on the pseudo-terminal in real time).
// Each figure is taken over --seconds (default 20) of wall time.
#include <sys/resource.h>
#include <sys/statfs.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/qt_platform.h"
#include "base/qt_ui.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/routed_comm.h"
#include "link/verbindungstest.h"
#include "link/verbindungstest_view.h"
#include "power/power_monitor.h"
#include "power/power_monitor_view.h"
#include "shell/start.h"
#include "shell/start_view.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

namespace {

// With --paints: what the widgets were asked to do while a case was measured, per widget (its
// object name, else its class): paint events and the time spent in them, layout requests and
// resizes. Tells which widget a figure comes from.
class CountingApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (on_show && type == QEvent::Show) {
      on_show(receiver);
    }
    const bool counted = counting && (type == QEvent::Paint || type == QEvent::LayoutRequest ||
                                      type == QEvent::Resize || type == QEvent::UpdateRequest);
    QElapsedTimer timer;
    if (counted) {
      timer.start();
    }
    const bool result = QApplication::notify(receiver, event);
    if (counted) {
      double pixels = 0.0;
      if (type == QEvent::Paint) {
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
          pixels += static_cast<double>(rect.width()) * static_cast<double>(rect.height());
        }
      }
      Count(receiver, type, static_cast<double>(timer.nsecsElapsed()) * 1e-6, pixels);
    }
    if (after_paint && type == QEvent::Paint) {
      after_paint(receiver, *static_cast<QPaintEvent*>(event));
    }
    if (on_hide && type == QEvent::Hide) {
      on_hide(receiver);
    }
    return result;
  }
  void Report(double seconds) {
    for (const auto& [name, c] : counts_) {
      std::printf(
          "    %-44s %5.1f paints/s %6.3f ms/s %7.0f pixels/s  %4.1f updates/s %6.3f ms/s  %4.1f "
          "layouts/s %4.1f resizes/s\n",
          name.c_str(), c.paints / seconds, c.paint_ms / seconds, c.pixels / seconds,
          c.updates / seconds, c.update_ms / seconds, c.layouts / seconds, c.resizes / seconds);
    }
    counts_.clear();
  }
  bool counting = false;
  // Hooks a case can set: after a paint event was delivered, when a widget is about to show,
  // when it was hidden.
  std::function<void(QObject*, const QPaintEvent&)> after_paint;
  std::function<void(QObject*)> on_show;
  std::function<void(QObject*)> on_hide;

 private:
  void Count(QObject* receiver, QEvent::Type type, double took, double pixels) {
    QString name = receiver->objectName();
    if (name.isEmpty()) {
      name = QString::fromUtf8(receiver->metaObject()->className());
      if (receiver->parent() != nullptr && !receiver->parent()->objectName().isEmpty()) {
        name = receiver->parent()->objectName() + QStringLiteral("/") + name;
      }
    }
    Counts& counts = counts_[name.toStdString()];
    switch (type) {
      case QEvent::Paint:
        ++counts.paints;
        counts.paint_ms += took;
        counts.pixels += pixels;
        break;
      case QEvent::LayoutRequest:
        ++counts.layouts;
        break;
      case QEvent::Resize:
        ++counts.resizes;
        break;
      default:
        ++counts.updates;
        counts.update_ms += took;
        break;
    }
  }

  struct Counts {
    double paints = 0;
    double paint_ms = 0;
    double pixels = 0;  // painted, summed over the paints' regions
    double updates = 0;
    double update_ms = 0;
    double layouts = 0;
    double resizes = 0;
  };
  std::map<std::string, Counts> counts_;
};

CountingApplication* counting_app = nullptr;
bool report_paints = false;

double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

// Runs the event loop for `seconds` and returns the process's CPU time over that wall time, in
// percent of a core.
double MeasureWhileWaiting(double seconds, bool settling = false) {
  QElapsedTimer wall;
  const double cpu = CpuSeconds();
  wall.start();
  // Counting costs time of its own, in the measured process: only when asked for.
  counting_app->counting = report_paints && !settling;
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
  loop.exec();
  counting_app->counting = false;
  const double elapsed = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
  if (report_paints && !settling) {
    counting_app->Report(elapsed);
  }
  return 100.0 * (CpuSeconds() - cpu) / elapsed;
}

void Print(const char* what, double percent) {
  std::printf("  %-58s %7.3f %% of a core\n", what, percent);
  std::fflush(stdout);
}

// A case measured `runs` times: the median, and the lowest and highest figure when there were
// several (the figures of one machine vary by some tenths from run to run).
void Print(const char* what, int runs, const std::function<double()>& measure) {
  std::vector<double> figures;
  for (int i = 0; i < runs; ++i) {
    figures.push_back(measure());
  }
  std::sort(figures.begin(), figures.end());
  if (runs == 1) {
    Print(what, figures.front());
    return;
  }
  std::printf("  %-58s %7.3f %% of a core (median of %d, %.3f to %.3f)\n", what,
              figures[figures.size() / 2], runs, figures.front(), figures.back());
  std::fflush(stdout);
}

// A clock that runs in virtual time until Go, then in real time from where virtual time stood.
class FillThenRealClock final : public kv::Clock {
 public:
  double Now() override { return filling_ ? virtual_ : steady_.Now() + offset_; }
  double SecondsSinceMidnight() override { return steady_.SecondsSinceMidnight(); }
  std::tm LocalTime() override { return steady_.LocalTime(); }
  void Advance(double seconds) { virtual_ += seconds; }
  void Go() {
    offset_ = virtual_ - steady_.Now();
    filling_ = false;
  }

 private:
  kv::SteadyClock steady_;
  bool filling_ = true;
  double virtual_ = 0.0;
  double offset_ = 0.0;
};

// The Ui of the power monitor's logic: while the chart is filled in virtual time its waits only
// move that time on; then everything goes to the window's QtUi.
class FillThenQtUi final : public kv::Ui {
 public:
  FillThenQtUi(kv::QtUi& qt, FillThenRealClock& clock) : qt_(qt), clock_(clock) {}
  void Message(const std::string& text) override { qt_.Message(text); }
  bool Confirm(const std::string& text) override { return qt_.Confirm(text); }
  void ShowModal(kv::Window& window) override { qt_.ShowModal(window); }
  void Yield(double max_sleep_seconds) override {
    if (filling) {
      clock_.Advance(std::max(max_sleep_seconds, kv::kMinSleep));
    } else {
      qt_.Yield(max_sleep_seconds);
    }
  }
  bool filling = true;

 private:
  kv::QtUi& qt_;
  FillThenRealClock& clock_;
};

// A port control that goes to one control until Switch, then to another.
class SwitchedComm final : public kv::CommControl {
 public:
  SwitchedComm(kv::CommControl& first, kv::CommControl& then) : now_(&first), then_(then) {}
  void Switch() {
    if (now_->IsOpen()) {
      now_->Close();
    }
    now_ = &then_;
    now_->SetSettings(settings_);
  }
  void SetSettings(std::string_view settings) override {
    settings_ = std::string(settings);
    now_->SetSettings(settings);
  }
  void SetCommPort(int port) override { now_->SetCommPort(port); }
  bool IsOpen() const override { return now_->IsOpen(); }
  void Open() override { now_->Open(); }
  void Close() override { now_->Close(); }
  void Write(std::string_view bytes) override { now_->Write(bytes); }
  kv::Bytes ReadAll() override { return now_->ReadAll(); }
  void SetDtr(bool on) override { now_->SetDtr(on); }
  std::optional<double> NextArrival() const override { return now_->NextArrival(); }

 private:
  kv::CommControl* now_;
  kv::CommControl& then_;
  std::string settings_ = "9600,n,8,1";
};

struct Sim {
  explicit Sim(const std::vector<std::string>& args) : program(args), path(program.TerminalPath()) {
    if (path.rfind("/dev/", 0) != 0) {
      std::fprintf(stderr, "kelvane-sim did not start: %s\n", path.c_str());
      std::exit(1);
    }
    ports.Override(1, path);
  }
  kv::test::SimProgram program;
  std::string path;
  kv::test::TempDir dir;
  kv::PortMap ports{dir.File("KVPORTS.CFG")};
};

const kv::RoutedComm::Opener kOpener = [](const std::string& device) {
  return std::make_unique<kv::QtCommControl>(device);
};

double IdleMainWindow(double seconds, const QElapsedTimer& since_main) {
  kv::test::TempDir dir;
  kv::Settings settings;
  kv::QtUi ui;
  kv::StartWindows windows;
  kv::Start start(settings, ui, windows, dir.File("KV.CFG"));
  start.Load();
  kv::StartView view(start, ui);
  view.show();
  while (view.windowHandle() == nullptr || !view.windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  QCoreApplication::processEvents();
  std::printf("  %-58s %7.3f s\n", "start-up to the main window on screen",
              static_cast<double>(since_main.nsecsElapsed()) * 1e-9);
  MeasureWhileWaiting(1.0, true);  // drawn and settled
  return MeasureWhileWaiting(seconds);
}

double ConnectionTestOnASilentPort(double seconds) {
  Sim sim({"--line-time", "KV3?silent=*"});
  kv::RoutedComm due(sim.ports, kOpener);
  kv::SteadyClock clock;
  kv::QtUi ui;
  ui.RegisterView<kv::Verbindungstest, kv::VerbindungstestView>();
  kv::Settings settings;
  kv::Verbindungstest window(due, settings, clock, ui);
  // The test probes every line in turn and closes; it is shown again until the time is up.
  // Measured is the search, from the window on screen until the test closes it. The making of
  // the window is not waiting: it is painted whole when it appears (once more when the display
  // exposes it), and its measured part begins after the last of those whole paints. Its
  // unmaking is not waiting either: the part ends when the window is hidden. The bench watches
  // through the application's events, so that it adds no wake-ups of its own.
  double cpu_total = 0.0;
  double wall_total = 0.0;
  double cpu_from = -1.0;
  bool appearing = false;  // only whole paints so far in this showing
  QElapsedTimer wall;
  const auto stop = [&] {
    if (cpu_from >= 0.0) {
      cpu_total += CpuSeconds() - cpu_from;
      wall_total += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
      cpu_from = -1.0;
    }
  };
  counting_app->after_paint = [&](QObject* receiver, const QPaintEvent& paint) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || widget->objectName() != QStringLiteral("Verbindungstest")) {
      return;
    }
    const bool whole = paint.region().contains(widget->rect());
    if (cpu_from < 0.0 || (appearing && whole)) {
      appearing = whole;
      cpu_from = CpuSeconds();
      wall.start();
    } else if (!whole) {
      appearing = false;
    }
  };
  counting_app->on_hide = [&](QObject* receiver) {
    if (receiver->objectName() == QStringLiteral("Verbindungstest")) {
      stop();
    }
  };
  // A message box would be a port that failed: it ends the measured part and is answered.
  counting_app->on_show = [&](QObject* receiver) {
    if (auto* box = qobject_cast<QMessageBox*>(receiver)) {
      stop();
      QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
    }
  };
  counting_app->counting = report_paints;
  while (wall_total < seconds) {
    ui.ShowModal(window);
    stop();
  }
  counting_app->counting = false;
  counting_app->after_paint = nullptr;
  counting_app->on_show = nullptr;
  counting_app->on_hide = nullptr;
  if (report_paints) {
    counting_app->Report(wall_total);
  }
  return 100.0 * cpu_total / wall_total;
}

double PowerMonitorAtOneExchangeASecond(double seconds, bool full_chart, bool with_view = true) {
  Sim sim({"--line-time", "KV3", "line=9600E"});
  kv::RoutedComm real(sim.ports, kOpener);
  FillThenRealClock clock;
  kv::SimDevice device(*kv::ParseSimName("sim:KV3"));
  kv::SimPort simulated(device, clock);
  SwitchedComm due(simulated, real);
  kv::QtUi ui;
  FillThenQtUi logic_ui(ui, clock);
  kv::Settings settings;
  settings.Parity = "E";
  kv::test::TempDir dir;
  kv::PowerMonitor window(due, settings, clock, logic_ui, dir.File("PowerManagementLog.txt"));
  window.Load();
  window.MonitorStartClick();
  if (full_chart) {
    while (window.Samples().size() < kv::PowerMonitor::kChartSamples) {
      clock.Advance(window.PowerTimer.interval);
      window.PowerTimerTick();
    }
  }
  clock.Go();
  due.Switch();
  logic_ui.filling = false;
  // Without the view, a QTimer ticks the logic as the view's would: the exchanges' own cost.
  std::unique_ptr<kv::PowerMonitorView> view;
  QTimer ticks;
  if (with_view) {
    view = std::make_unique<kv::PowerMonitorView>(window, ui, nullptr);
    view->show();
  } else {
    QObject::connect(&ticks, &QTimer::timeout, [&window] { window.PowerTimerTick(); });
    ticks.start(static_cast<int>(window.PowerTimer.interval * 1000.0));
  }
  MeasureWhileWaiting(3.0, true);  // drawn, the first exchanges done
  const std::uint64_t before = window.SamplesVersion();
  const double percent = MeasureWhileWaiting(seconds);
  const std::uint64_t statuses = window.SamplesVersion() - before;
  if (statuses + 2 < static_cast<std::uint64_t>(seconds) || !window.Monitoring()) {
    std::fprintf(stderr, "the monitor did not exchange once a second (%llu statuses)\n",
                 static_cast<unsigned long long>(statuses));
    std::exit(1);
  }
  window.MonitorStopClick();
  return percent;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer since_main;
  since_main.start();
  kv::PrepareQtPlatform();
  CountingApplication app(argc, argv);
  counting_app = &app;
  double seconds = 20.0;
  int runs = 1;
  std::string only;  // --case idle|test|exchanges|power|power-full: that one alone
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) {
      seconds = std::atof(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--case") == 0) {
      only = argv[i + 1];
    }
  }
  for (int i = 1; i < argc; ++i) {
    report_paints = report_paints || std::strcmp(argv[i], "--paints") == 0;
  }
  const auto wanted = [&only](const char* name) { return only.empty() || only == name; };
  std::printf("Process CPU time over wall time, %.0f s each, platform %s:\n", seconds,
              qUtf8Printable(QGuiApplication::platformName()));
  // Every opening of the port writes, syncs and removes a lock file there.
  struct statfs lock_dir {};
  constexpr long kTmpfs = 0x01021994;
  const bool on_tmpfs = statfs("/run/lock", &lock_dir) == 0 && lock_dir.f_type == kTmpfs;
  std::printf("  the serial port's lock files (/run/lock) are on %s\n",
              on_tmpfs ? "a tmpfs" : "a disk");
  if (wanted("idle")) {
    Print("idle main window", IdleMainWindow(seconds, since_main));
  }
  if (wanted("test")) {
    Print("connection test on a silent port", runs,
          [&] { return ConnectionTestOnASilentPort(seconds); });
  }
  if (wanted("power")) {
    Print("power monitor, one exchange a second, chart just started", runs,
          [&] { return PowerMonitorAtOneExchangeASecond(seconds, false); });
  }
  if (wanted("exchanges")) {
    Print("the power monitor's exchanges alone, no window", runs,
          [&] { return PowerMonitorAtOneExchangeASecond(seconds, false, false); });
  }
  if (wanted("power-full")) {
    Print("power monitor, one exchange a second, chart of 3,600 statuses", runs,
          [&] { return PowerMonitorAtOneExchangeASecond(seconds, true); });
  }
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("  %-58s %7.1f MiB\n", "peak memory (resident) of the whole run",
              static_cast<double>(use.ru_maxrss) / 1024.0);
  return 0;
}
