#include "base/qt_german.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace kv {

QString InstallGermanQtTranslations(QCoreApplication& app) {
  // Qt's own folder first; a program shipped with its Qt (Windows) has them beside it.
  const QString folders[] = {
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  for (const QString& folder : folders) {
    auto* base = new QTranslator(&app);
    if (!base->load(QStringLiteral("qtbase_de"), folder)) {
      delete base;
      continue;
    }
    QCoreApplication::installTranslator(base);
    auto* serial = new QTranslator(&app);
    if (serial->load(QStringLiteral("qtserialport_de"), folder)) {
      QCoreApplication::installTranslator(serial);
    } else {
      delete serial;
    }
    return QString();
  }
  return folders[0];
}

}  // namespace kv
