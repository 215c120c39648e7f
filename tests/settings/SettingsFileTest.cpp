/*
 * Saves, loads and replaces the settings file in temporary folders on the real file system, then
 * checks contents, mode bits and what kind of entry each name holds. A save writes its lines under
 * kTempIniFileName and then gives that file the name kIniFileName. Its fourth argument tells
 * whether a settings file existed at start: if not, one found there now is kept and the new file
 * waits under the temporary name. The save returns true in both cases, and the optional installed
 * argument tells them apart.
 */
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// The third line has a letter outside ASCII and a second equals sign, so a wrong encoding shows up
// in the comparison.
const QStringList kLines{"[Pelmora V1.1.2 DX]", "POSL=197", QString::fromUtf16(u"FTONE=\u00e9=1"),
                         "EDDTMF1=123A"};

// Uses the encoding a new LineList starts with, so compare the result only with files saved as
// LineEncoding::Locale.
QByteArray encoded(const QStringList& lines) {
    LineList list;
    list.lines = lines;
    return list.toBytes();
}

QString in(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

// A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed assertion returns from this helper only, and the calling test goes on.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Follows links, unlike kind(). A failed stat gives 07777, with every write bit set, so a check
// that no write bit is left fails for a missing file instead of passing.
mode_t mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The kind of thing at `path` itself, a symbolic link not followed.
QString kind(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + QFile::symLinkTarget(path);
    return S_ISREG(st.st_mode) ? "file" : "other";
}
} // namespace

TEST(SettingsFile, RoundTripDeletesLeftoverAndLeavesReadOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(settingsFileExists(dir.path()));
    QString error;
    EXPECT_FALSE(loadSettingsFile(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());

    // Read-only, so an ordinary user could not simply open it for writing: the save has to remove
    // it first.
    put(in(dir, kTempIniFileName), "half a file");
    ASSERT_TRUE(makeReadOnly(in(dir, kTempIniFileName)));

    // The first round finds no settings file and passes false. The second finds the read-only one
    // just written and passes true, so both ways of taking the name are covered, and the change of
    // encoding shows that the second file really replaced the first.
    for (LineEncoding encoding : {LineEncoding::Utf16BE, LineEncoding::Locale}) {
        ASSERT_TRUE(saveSettingsFile(dir.path(), kLines, encoding, settingsFileExists(dir.path())));
        EXPECT_FALSE(QFile::exists(in(dir, kTempIniFileName)));
        EXPECT_EQ(mode(in(dir, kIniFileName)) & 0222, 0u);
        const auto read = loadSettingsFile(dir.path());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->lines, kLines);
        EXPECT_EQ(read->encoding, encoding);
    }
}

TEST(SettingsFile, ExistingReadOnlyFileReplaced) {
    QTemporaryDir dir;
    put(in(dir, kIniFileName), "OLD=1\r\n");
    ASSERT_TRUE(makeReadOnly(in(dir, kIniFileName)));
    bool installed = false;
    ASSERT_TRUE(saveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, &installed));
    EXPECT_TRUE(installed);
    EXPECT_EQ(contents(in(dir, kIniFileName)), encoded(kLines));
    EXPECT_EQ(mode(in(dir, kIniFileName)) & 0222, 0u);
    EXPECT_FALSE(QFile::exists(in(dir, kTempIniFileName)));
}

// The file did not exist at start, and another running copy has written one since.
TEST(SettingsFile, AnotherCopysNewerFileKept) {
    const QByteArray theirs = "FROM=other copy\r\n";
    QTemporaryDir dir;
    put(in(dir, kIniFileName), theirs);
    // Starts as the opposite of the expected value, so a save that never sets it fails the test.
    bool installed = true;
    ASSERT_TRUE(saveSettingsFile(dir.path(), kLines, LineEncoding::Locale, false, &installed));
    EXPECT_FALSE(installed);
    EXPECT_EQ(contents(in(dir, kIniFileName)), theirs);
    EXPECT_EQ(contents(in(dir, kTempIniFileName)), encoded(kLines));

    // The same through the fallback for file systems without a no-replace rename.
    EXPECT_FALSE(linkThenUnlink(in(dir, kTempIniFileName), in(dir, kIniFileName)));
    EXPECT_EQ(contents(in(dir, kIniFileName)), theirs);
    EXPECT_TRUE(QFile::exists(in(dir, kTempIniFileName)));
    // With the settings name free, the same call succeeds: the contents appear under that name and
    // the temporary name is gone.
    ASSERT_TRUE(QFile::remove(in(dir, kIniFileName)));
    EXPECT_TRUE(linkThenUnlink(in(dir, kTempIniFileName), in(dir, kIniFileName)));
    EXPECT_EQ(contents(in(dir, kIniFileName)), encoded(kLines));
    EXPECT_FALSE(QFile::exists(in(dir, kTempIniFileName)));
}

// Failures that stop root too: the temporary name taken by a directory that cannot be deleted, and a
// write cut short as on a full disk (a file-size limit). The reason names the temporary file in full.
TEST(SettingsFile, FailedWriteLeavesOldFile) {
    const QByteArray old = "OLD=1\r\n";
    const char* const reasons[] = {": Is a directory", ": File too large"};
    // Inside this loop the number hides the function kind(), which cannot be called here by its
    // plain name.
    for (int kind = 0; kind < 2; ++kind) {
        QTemporaryDir dir;
        put(in(dir, kIniFileName), old);
        bool ok = true;
        QString error;
        if (kind == 0) {
            // The folder inside keeps the directory from being empty, so neither unlink nor rmdir
            // can clear the name.
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString(kTempIniFileName) + "/inside"));
            ok = saveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, nullptr, &error);
        } else {
            rlimit saved{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            // Ten bytes are fewer than the first line needs, 19 characters and its line end, so
            // the write stops part way. Only the soft limit is lowered, because an ordinary user
            // could not raise a lowered hard limit again.
            small.rlim_cur = 10;
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG,
            // which the save can report.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            ok = saveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, nullptr, &error);
            // Limit and signal handling belong to the whole process, so both are restored before
            // the checks and before another test writes a file.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            EXPECT_FALSE(QFile::exists(in(dir, kTempIniFileName)));
        }
        EXPECT_FALSE(ok) << kind;
        EXPECT_EQ(error, in(dir, kTempIniFileName) + reasons[kind]) << kind;
        EXPECT_EQ(contents(in(dir, kIniFileName)), old) << kind;
    }
}

// Symbolic links the program did not make, under either name: what they lead to is neither written,
// nor removed, nor has its modes changed.
TEST(SettingsFile, LinksNeverFollowedWhenSaving) {
    struct Case {
        const char* what;
        const char* linkName; // kTempIniFileName or kIniFileName
        const char* target;    // "read-only", "writable" or "missing"
        bool existedAtStart; // for a link named kTempIniFileName: a real settings file is there
        bool installed;        // else the link under kIniFileName stays and the new file waits beside it
    };
    const Case cases[] = {
        {"leftover temporary name links to a read-only file", kTempIniFileName, "read-only", true, true},
        {"leftover temporary name links to a writable file", kTempIniFileName, "writable", false, true},
        {"leftover temporary name links nowhere", kTempIniFileName, "missing", false, true},
        // Replacing the settings file replaces the link itself, never what it leads to.
        {"settings file read at start is a link", kIniFileName, "writable", true, true},
        {"link appeared after start", kIniFileName, "writable", false, false},
        {"link leading nowhere appeared after start", kIniFileName, "missing", false, false},
    };
    const QByteArray theirs = "THEIRS=1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = in(elsewhere, "theirs.txt");
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        if (QByteArray(c.target) != "missing") {
            put(target, theirs);
            ASSERT_TRUE(QFile::setPermissions(target, QByteArray(c.target) == "read-only"
                                                          ? QFile::ReadOwner | QFile::ReadGroup
                                                          : QFile::ReadOwner | QFile::WriteOwner));
        }
        // Taken after the permissions are set. For a missing target it is 07777 and is not used
        // below.
        const mode_t targetMode = mode(target);
        ASSERT_TRUE(QFile::link(target, in(dir, c.linkName)));
        // Gives the save a real file to replace. When the link itself has the settings name it
        // plays that part, and when nothing existed at start the name must stay free.
        if (QByteArray(c.linkName) == kTempIniFileName && c.existedAtStart)
            put(in(dir, kIniFileName), "OLD=1\r\n");

        bool installed = !c.installed;
        ASSERT_TRUE(
            saveSettingsFile(dir.path(), kLines, LineEncoding::Locale, c.existedAtStart, &installed));
        EXPECT_EQ(installed, c.installed);

        // Writing through a link that leads nowhere would create its target, so the target must
        // still be missing.
        if (QByteArray(c.target) == "missing") {
            EXPECT_EQ(kind(target), "missing");
        } else {
            EXPECT_EQ(contents(target), theirs);
            EXPECT_EQ(mode(target), targetMode);
        }
        // Wherever the new file ends up, it must be a regular file, complete and read-only.
        const QString saved = in(dir, c.installed ? kIniFileName : kTempIniFileName);
        EXPECT_EQ(kind(saved), "file");
        EXPECT_EQ(contents(saved), encoded(kLines));
        EXPECT_EQ(mode(saved) & 0222, 0u);
        if (c.installed)
            EXPECT_EQ(kind(in(dir, kTempIniFileName)), "missing");
        else
            EXPECT_EQ(kind(in(dir, kIniFileName)), "link to " + target);
    }
}
