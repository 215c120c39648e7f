#pragma once
// The settings file on disk: "Pelmora.ini", written through "Pelmora.in_".
#include "settings/LineList.h"

#include <QString>

#include <optional>

inline constexpr char kIniFileName[] = "Pelmora.ini";
inline constexpr char kTempIniFileName[] = "Pelmora.in_";

// `dir` is the directory holding both files; empty means the current directory.

// The full path of kIniFileName there, as messages to the user name it.
QString settingsFilePath(const QString& dir);

// Whether anything is there under kIniFileName: a file, a symbolic link (even one leading nowhere), a
// directory... Whatever it is, it is the user's, and a save must not go over it unless it was read.
bool settingsFileExists(const QString& dir);

// Reads and decodes the whole settings file (a symbolic link is followed). Empty when it cannot be
// opened or read, or is no regular file; `errorOut` (if given) then receives the system's
// description of the failure ("Not a regular file" where the system has none).
std::optional<LineList> loadSettingsFile(const QString& dir, QString* errorOut = nullptr);

// Writes `lines` in `encoding` to a new kTempIniFileName (first removing the name of a leftover one,
// a symbolic link as a link) and checks every step, down to the data reaching the disk; the new file
// is made read-only before it is put in place. When that fails the partial temporary file is removed,
// the settings file is left as it was, and the result is false (the caller reports "Can't create"
// and the settings file's path); `errorOut` (if given) then receives the temporary file's full path
// and the system's description of the failure.
// Otherwise the temporary file becomes the settings file, and the result is true whatever happens next:
//   - iniExistedAtStart: one atomic rename replaces the old file (read-only or not), so there is
//     never a moment without a settings file; a symbolic link there is replaced, its target untouched;
//   - else the rename refuses to replace anything, so a settings file another running copy created in
//     the meantime stays, and so does the temporary file, until the next save deletes it.
// Nothing is written, removed or has its modes changed through a symbolic link. `installed` (if given)
// tells whether the rename took place.
bool saveSettingsFile(const QString& dir, const QStringList& lines, LineEncoding encoding,
                      bool iniExistedAtStart, bool* installed = nullptr, QString* errorOut = nullptr);

// File modes standing for the read-only attribute: no write bits at all. False for a symbolic link,
// whose target is left alone.
bool makeReadOnly(const QString& path);

// Renames `from` to `to` unless `to` exists, atomically. Falls back to link + unlink where the file
// system offers no such rename. False when nothing was renamed.
bool renameNoReplace(const QString& from, const QString& to);
// The fallback alone.
bool linkThenUnlink(const QString& from, const QString& to);
