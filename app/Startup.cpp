#include "app/Startup.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>

bool RunStartupStep() {
    const QString dir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(dir); // on failure the start directory stays current
    return SettingsFileExists(dir);
}
