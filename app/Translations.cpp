/*
 * Picks the window's language and loads the texts for it. The program calls the three functions in
 * turn before it builds the window: the saved choice becomes a locale, and the locale selects the
 * translation files.
 */
#include "app/Translations.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsWriter.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString savedLanguage(const QString& settingsDir) {
    if (!settingsFileExists(settingsDir)) return {};
    const std::optional<LineList> file = loadSettingsFile(settingsDir);
    if (!file) return {};
    QString language;
    // The value starts after the 9 characters of "LANGUAGE=". The last valid line wins; an invalid
    // one does not undo an earlier choice.
    for (const QString& line : file->lines)
        if (line.startsWith(QLatin1String("LANGUAGE=")) && isSettingsLanguage(line.mid(9))) language = line.mid(9);
    return language;
}

QLocale windowLocale(const QString& language) {
    if (language == QLatin1String("fr")) return QLocale(QLocale::French, QLocale::France);
    if (language == QLatin1String("en")) return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale::system();
}

bool installTranslations(QCoreApplication& app, const QLocale& locale, const QStringList& dirs) {
    // The source texts are English already.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return true;
    // Qt's own texts: the dialogs' buttons, the line edits' context menus.
    auto* qt = new QTranslator(&app);
    // A failure here does not affect the returned result.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto* own = new QTranslator(&app);
    // The first folder with a matching file wins.
    for (const QString& dir : dirs) {
        if (own->load(locale, QStringLiteral("pelmora"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(own);
            return true;
        }
    }
    // Only French reports a failure here: German without a file still returns true.
    delete own;
    // No translation for this language (or none found): the texts stay English.
    return locale.language() != QLocale::French;
}
