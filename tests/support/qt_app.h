#pragma once

#include <QApplication>

namespace kv::test {

// The one QApplication of a test program (offscreen platform from the environment). It is never
// destroyed: torn down among the exit handlers, after Qt's own globals are gone, it crashes once
// a modal box has been shown.
inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kv_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace kv::test
