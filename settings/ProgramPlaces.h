#pragma once
// Where the program keeps its settings file and finds its help pages: the one rule for both.
//
// A copy run from its build folder or from an unpacked folder (a portable copy on a stick) keeps its
// settings file beside the executable and reads its help pages from there. An installed copy is one whose
// executable lies in <prefix>/bin with its help pages installed in <prefix>/share/pelmora, whatever the
// prefix: it keeps its settings file in the user's configuration folder ($XDG_CONFIG_HOME/Pelmora, else
// ~/.config/Pelmora) and never writes into the prefix. Help pages are looked for beside the executable
// first, then in the installed data folder.
#include <QString>
#include <QStringList>

struct ProgramPlaces {
    bool installed = false;
    QString settingsDir; // the folder of the settings file; an installed copy creates it when it saves
    QStringList helpDirs; // where help pages are looked for, in order
};

// The places for an executable in `executableDir`, given the environment's XDG_CONFIG_HOME and HOME.
ProgramPlaces programPlaces(const QString& executableDir, const QString& xdgConfigHome, const QString& home);

// The places of the running program.
ProgramPlaces currentProgramPlaces();

// The folder below share/ where an installed copy's data lies.
inline constexpr char kDataFolderName[] = "pelmora";
