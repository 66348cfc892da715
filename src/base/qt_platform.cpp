/*
 * Sets a process-wide environment default for Qt's xcb platform plugin.
 */
#include "base/qt_platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace kv {

void PrepareQtPlatform() {
  // A variable set but empty also counts as set and stays.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
  }
}

}  // namespace kv
