#pragma once

#include <QCoreApplication>
#include <QString>

namespace kv {

// Qt's own texts in German (context menus of text boxes, standard buttons, Qt's dialogs), from
// Debian's qt6-translations-l10n or a translations folder next to the program. Gives the folder
// where qtbase_de was missing, so the caller can say why Qt speaks English; empty on success.
QString InstallGermanQtTranslations(QCoreApplication& app);

}  // namespace kv
