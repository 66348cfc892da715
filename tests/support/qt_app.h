#pragma once

#include <QApplication>

namespace kv::test {

// The one QApplication of a test program (offscreen platform from the environment).
inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "kv_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace kv::test
