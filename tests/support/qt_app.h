#pragma once

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace kv::test {

// The one QApplication of a test program (offscreen platform from the environment). Every test
// that needs Qt, widgets or not, calls this: a QCoreApplication made first by one test would leave
// every later widget test of the same program without a QApplication, so the program would pass
// test by test and abort when run whole. It is never destroyed: torn down among the exit
// handlers, after Qt's own globals are gone, it crashes once a modal box has been shown.
inline QApplication& QtApp() {
  static QApplication* app = [] {
    if (QCoreApplication::instance() != nullptr) {
      std::fprintf(stderr, "test::QtApp: another Qt application object was made first\n");
      std::abort();
    }
    static int argc = 1;
    static char name[] = "kv_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace kv::test
