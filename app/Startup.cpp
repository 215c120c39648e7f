#include "app/Startup.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>

bool runStartupStep() {
    const QString dir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(dir); // on failure the start directory stays current
    return settingsFileExists(dir);
}
