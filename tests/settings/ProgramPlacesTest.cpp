// Where the settings file and the help pages are, for a copy in a build or unpacked folder and for an
// installed one, on real folders.
#include "settings/ProgramPlaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* name;
    const char* executableDir;  // below the temporary folder
    bool installedHelp;         // <that folder>/../share/pelmora/Pelmora_help.htm exists
    const char* xdgConfigHome;  // "@" stands for the temporary folder
    const char* settingsDir;    // expected, "@" the temporary folder
    const char* extraHelpDir;   // expected after the executable's folder, or ""
};

QString atRoot(const QString& root, const char* path) {
    return QString::fromUtf8(path).replace(QLatin1Char('@'), root);
}
} // namespace

TEST(ProgramPlaces, PortableCopiesKeepEverythingBesideTheExecutableInstalledOnesUseTheConfigFolder) {
    const Case cases[] = {
        {"build folder", "build/app", false, "@/xdg", "@/build/app", ""},
        {"unpacked folder named bin", "stick/bin", false, "@/xdg", "@/stick/bin", ""},
        {"installed", "usr/bin", true, "@/xdg", "@/xdg/Pelmora", "@/usr/share/pelmora"},
        {"installed, no XDG_CONFIG_HOME", "opt/p/bin", true, "", "@/home/.config/Pelmora", "@/opt/p/share/pelmora"},
        {"installed, relative XDG_CONFIG_HOME", "usr/bin", true, "xdg", "@/home/.config/Pelmora",
         "@/usr/share/pelmora"},
        {"help pages not in the data folder", "usr/local/bin", false, "@/xdg", "@/usr/local/bin", ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path();
        const QString exeDir = root + '/' + c.executableDir;
        ASSERT_TRUE(QDir().mkpath(exeDir));
        const QString dataDir = QDir::cleanPath(exeDir + "/../share/pelmora");
        ASSERT_TRUE(QDir().mkpath(dataDir));
        if (c.installedHelp) {
            QFile page(dataDir + "/Pelmora_help.htm");
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        }
        const ProgramPlaces places = programPlaces(exeDir, atRoot(root, c.xdgConfigHome), root + "/home");
        EXPECT_EQ(places.installed, c.installedHelp) << c.name;
        EXPECT_EQ(places.settingsDir, atRoot(root, c.settingsDir)) << c.name;
        QStringList help{exeDir};
        if (*c.extraHelpDir) help << atRoot(root, c.extraHelpDir);
        EXPECT_EQ(places.helpDirs, help) << c.name;
    }
}
