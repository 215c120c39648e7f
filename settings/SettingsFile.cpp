#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
QByteArray pathIn(const QString& dir, const char* name) {
    QByteArray path = QFile::encodeName(dir);
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path + name;
}

QByteArray dirOrDot(const QString& dir) {
    return dir.isEmpty() ? QByteArray(".") : QFile::encodeName(dir);
}

QString errorText(int error) {
    return QString::fromStdString(std::system_category().message(error));
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

// Creates `path` as a new file, never through a symbolic link nor over anything already there, writes
// it and makes it read-only through its own descriptor, so the modes change on this file alone. A file
// it could not complete is removed, which frees the space it holds on a full disk; what was there
// before under that name is not. The result is 0 or the error of the first step that failed.
int writeFileDurably(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes) ? 0 : errno;
    struct stat st {};
    // Where modes cannot be changed the file is kept anyway, writable.
    if (error == 0 && ::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & 07777 & ~mode_t{0222});
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.constData());
    return error;
}

// Makes a finished rename survive a power cut. Failure here changes nothing already done.
void syncDirectory(const QString& dir) {
    const int fd = ::open(dirOrDot(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

QString settingsFilePath(const QString& dir) {
    return QDir(dir).absoluteFilePath(QString::fromLatin1(kIniFileName));
}

bool settingsFileExists(const QString& dir) {
    struct stat st {};
    return ::lstat(pathIn(dir, kIniFileName).constData(), &st) == 0;
}

std::optional<LineList> loadSettingsFile(const QString& dir, QString* errorOut) {
    const QByteArray path = pathIn(dir, kIniFileName);
    // Not blocking: a named pipe in its place must not hold the window up until someone writes to it.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = 0;
    QString errorDescription;
    QByteArray bytes;
    struct stat st {};
    if (fd < 0) {
        error = errno;
    } else if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
    } else if (!S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            error = EISDIR;
        else
            errorDescription = QStringLiteral("Not a regular file"); // the system has no word for it
        ::close(fd);
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            bytes.append(buffer, got);
        }
        ::close(fd);
    }
    if (error != 0) errorDescription = errorText(error);
    if (!errorDescription.isEmpty()) {
        if (errorOut) *errorOut = errorDescription;
        return std::nullopt;
    }
    return LineList::fromBytes(bytes);
}

bool makeReadOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    // Should a link have taken its place meanwhile, the change fails instead of reaching its target.
    const mode_t mode = st.st_mode & 07777 & ~mode_t{0222};
    return ::fchmodat(AT_FDCWD, name.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool linkThenUnlink(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    if (::link(source.constData(), QFile::encodeName(to).constData()) != 0) return false;
    ::unlink(source.constData()); // both names now hold the file; the settings file is complete
    return true;
}

bool renameNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false; // EEXIST among others
    return linkThenUnlink(from, to);
}

bool saveSettingsFile(const QString& dir, const QStringList& lines, LineEncoding encoding,
                      bool iniExistedAtStart, bool* installed, QString* errorOut) {
    if (installed) *installed = false;
    const QByteArray temp = pathIn(dir, kTempIniFileName);
    const QByteArray ini = pathIn(dir, kIniFileName);
    const QString tempName = QFile::decodeName(temp);
    const QString iniName = QFile::decodeName(ini);

    // A leftover from a save that failed or was not allowed to replace the settings file. Whatever it
    // is, only the name goes: a symbolic link is removed as a link, and the modes of a read-only file
    // do not matter to its removal. Should the name be taken again before the file is created, the
    // creation fails rather than write into what is there.
    int error = ::unlink(temp.constData()) == 0 || errno == ENOENT ? 0 : errno;

    if (error == 0) {
        LineList list;
        list.lines = lines;
        list.encoding = encoding;
        error = writeFileDurably(temp, list.toBytes());
    }
    if (error != 0) {
        const QString fullTempName = QDir(dir).absoluteFilePath(QString::fromLatin1(kTempIniFileName));
        if (errorOut) *errorOut = fullTempName + ": " + errorText(error);
        return false;
    }

    // A settings file that is a symbolic link was read through it; the rename replaces the link itself
    // by the new file and leaves what the link led to as it was. Nothing is ever written, removed or
    // made read-only through a link, which may lead anywhere.
    const bool renamed = iniExistedAtStart ? ::rename(temp.constData(), ini.constData()) == 0
                                              : renameNoReplace(tempName, iniName);
    if (installed) *installed = renamed;
    syncDirectory(dir);
    return true;
}
