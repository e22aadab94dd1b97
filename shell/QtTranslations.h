#pragma once

#include <QLocale>

class QTranslator;

// Qt's own texts (standard buttons, context menus, file dialogs) speak Chinese like the rest of
// the program: in the user's Chinese variant where the desktop asks for one (zh_TW, zh_HK),
// else in simplified Chinese, so that a desktop in another language never mixes its words
// into the program's windows.
QLocale QtTranslationLocale(const QLocale& userLocale);

// Loads Qt's translation for that locale from Qt's translations folder into the translator;
// answers false where the translations are not installed (the texts then stay Qt's English).
bool LoadQtTranslation(QTranslator& translator, const QLocale& userLocale);
