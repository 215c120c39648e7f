/*
 * Decides from the executable's folder whether the copy is installed, and derives the settings and
 * help folders from that. The rule takes its folders and environment values as arguments;
 * currentProgramPlaces supplies those of the running process.
 */
#include "settings/ProgramPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The page every installed copy has in its data folder.
constexpr char kHelpPage[] = "Pelmora_help.htm";
} // namespace

ProgramPlaces programPlaces(const QString& executableDir, const QString& xdgConfigHome, const QString& home) {
    ProgramPlaces places;
    const QDir bin(executableDir);
    const QString dataDir = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/")) + '/' + kDataFolderName);
    // Both signs are needed: a portable copy in a folder that happens to be called bin has no help
    // page under the neighbouring share folder.
    places.installed = bin.dirName() == QLatin1String("bin") && QFileInfo(dataDir + '/' + kHelpPage).isFile();
    places.helpDirs << QDir::cleanPath(executableDir);
    // A portable copy is settled here, whatever the environment says.
    if (!places.installed) {
        places.settingsDir = QDir::cleanPath(executableDir);
        return places;
    }
    places.helpDirs << dataDir;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    const QString configHome = !xdgConfigHome.isEmpty() && QDir::isAbsolutePath(xdgConfigHome)
                                   ? xdgConfigHome
                                   : QDir(home.isEmpty() ? QDir::homePath() : home).filePath(QStringLiteral(".config"));
    // An empty HOME has been replaced by Qt's own idea of the home folder, so the path does not
    // start from an empty name.
    places.settingsDir = QDir::cleanPath(configHome + QStringLiteral("/Pelmora"));
    return places;
}

ProgramPlaces currentProgramPlaces() {
    return programPlaces(QCoreApplication::applicationDirPath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                         qEnvironmentVariable("HOME"));
}
