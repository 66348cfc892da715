// The service program: the main window on the port chosen in KV.CFG.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "base/qt_german.h"
#include "base/qt_platform.h"
#include "base/qt_ui.h"
#include "base/version.h"
#include "common/device_opener.h"
#include "link/line_trace.h"
#include "link/routed_comm.h"
#include "program/program.h"
#include "shell/start_view.h"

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
  kv::PrepareQtPlatform();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvane"));
  const QString no_translations = kv::InstallGermanQtTranslations(app);
  if (!no_translations.isEmpty()) {
    std::cerr << "kelvane: Qts deutsche Texte (qtbase_de.qm) fehlen in "
              << no_translations.toStdString() << " (Paket qt6-translations-l10n)\n";
  }

  kv::SteadyClock clock;
  kv::QtUi ui;
  kv::RoutedComm::Opener opener = [&clock](const std::string& device) {
    return kv::OpenDevice(device, clock);
  };

  // --trace FILE: every port control of the run writes into one line trace. A trace that fails
  // says so once and leaves the windows alone.
  std::optional<QString> trace_file;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--trace")) {
      trace_file = i + 1 < arguments.size() ? arguments[++i] : QString();
    } else if (arguments[i].startsWith(QStringLiteral("--trace="))) {
      trace_file = arguments[i].mid(8);
    }
    // Anything else is Qt's (-platform ...) or was never the program's business.
  }
  if (trace_file && trace_file->isEmpty()) {
    std::fprintf(stderr, "kelvane: --trace braucht einen Dateinamen\n");
    return 2;
  }
  std::optional<kv::LineTrace> trace;
  QTimer trace_flush;
  if (trace_file) {
    trace.emplace(trace_file->toStdString(), clock, "kelvane",
                  [&ui](const std::string& message) { ui.Notice(message); });
    opener = kv::TracingOpener(opener, *trace);
    QObject::connect(&trace_flush, &QTimer::timeout, [&trace] { trace->FlushIfDue(); });
    trace_flush.start(250);
  }
  kv::Program program(ui, clock, opener);
  program.start.Load();
  kv::StartView view(program.start, ui);
  view.show();
  return QApplication::exec();
}
