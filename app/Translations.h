#pragma once
// The window's language: the system's (the locale's, LANG and LC_* as Qt reads them) unless View > Language
// chose English or French (LANGUAGE= in the settings file). Pelmora's own texts come from pelmora_<lang>.qm,
// built by CMake from translations/*.ts with Qt Linguist's lrelease and looked for in the help folders
// (beside the program, then an installed copy's data folder); Qt's own (Yes, No, Cancel…) from the Qt
// translations of the system (Debian's qt6-translations-l10n).
#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The language the LANGUAGE= line of the settings file in `settingsDir` names; empty when none.
QString savedLanguage(const QString& settingsDir);

// The locale the texts are to be in: `language` ("en", "fr") when set, else the system's.
QLocale windowLocale(const QString& language);

// Loads and installs the translators for `locale` into the application; English needs none. True when
// Pelmora's own translation was found (or none was needed).
bool installTranslations(QCoreApplication& app, const QLocale& locale, const QStringList& dirs);
