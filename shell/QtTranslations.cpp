#include "shell/QtTranslations.h"

#include <QLibraryInfo>
#include <QTranslator>

QLocale QtTranslationLocale(const QLocale& userLocale) {
    if (userLocale.language() == QLocale::Chinese) return userLocale;
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool LoadQtTranslation(QTranslator& translator, const QLocale& userLocale) {
    // qtbase holds the texts of every widget the program uses (Debian: qt6-translations-l10n).
    return translator.load(QtTranslationLocale(userLocale), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
