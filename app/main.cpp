#include "app/MainWindow.h"
#include "app/Pictures.h"
#include "app/DialogMessages.h"
#include "app/Translations.h"
#include "audio/device/SoundSystem.h"
#include "audio/engine/SoundEngine.h"
#include "ptt/KeyingThread.h"
#include "session/TerminationSignals.h"
#include "session/ToneSession.h"
#include "settings/ProgramPlaces.h"
#include "settings/SettingsFile.h"
#include "timer/TimerService.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const ProgramPlaces places = currentProgramPlaces();
    // The application's name, not a display name: Qt would append a display name to the caption.
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
    // The window is laid out in fixed pixels; Fusion draws the small controls as designed everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setWindowIcon(appIcon());
    // The language: View > Language's choice from the settings file, else the system's.
    const QString language = savedLanguage(places.settingsDir);
    const QLocale locale = windowLocale(language);
    installTranslations(app, locale, places.helpDirs);

    // The engine outlives the stream that pulls from it.
    SoundEngine engine;
    SoundSystem sound = openSoundSystem(engine, {});
    DialogMessages messages;
    // Before the session, so it goes after it: its end releases the key and closes the port, also when
    // the window was closed by a termination signal or the desktop session's end.
    KeyingThread keying;
    ToneSession session(SessionServices{*sound.stream, defaultTimerService(), messages, &keying});
    MainWindow form(WindowServices{session, messages, *sound.cards});
    messages.setParent(&form);
    form.settingsDir = places.settingsDir;
    form.settingsFileExisted = settingsFileExists(places.settingsDir);
    form.helpDirs = places.helpDirs;
    if (!language.isEmpty()) form.setLanguage(language);
    callOnTerminationSignals(&form, [&form] { form.close(); });
    form.show();
    return QApplication::exec();
}
