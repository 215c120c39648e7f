#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
const QStringList kLines{"[Pelmora V1.1.2 DX]", "POSL=197", QString::fromUtf16(u"FTONE=\u00e9=1"),
                         "EDDTMF1=123A"};

QByteArray Encoded(const QStringList& lines) {
    LineList list;
    list.lines = lines;
    return list.ToBytes();
}

QString In(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The kind of thing at `path` itself, a symbolic link not followed.
QString Kind(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + QFile::symLinkTarget(path);
    return S_ISREG(st.st_mode) ? "file" : "other";
}
} // namespace

TEST(SettingsFile, RoundTripDeletesLeftoverAndLeavesReadOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(SettingsFileExists(dir.path()));
    QString error;
    EXPECT_FALSE(LoadSettingsFile(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());

    Put(In(dir, TempIniFileName), "half a file");
    ASSERT_TRUE(MakeReadOnly(In(dir, TempIniFileName)));

    for (LineEncoding encoding : {LineEncoding::Utf16BE, LineEncoding::Locale}) {
        ASSERT_TRUE(SaveSettingsFile(dir.path(), kLines, encoding, SettingsFileExists(dir.path())));
        EXPECT_FALSE(QFile::exists(In(dir, TempIniFileName)));
        EXPECT_EQ(Mode(In(dir, IniFileName)) & 0222, 0u);
        const auto read = LoadSettingsFile(dir.path());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->lines, kLines);
        EXPECT_EQ(read->encoding, encoding);
    }
}

TEST(SettingsFile, ExistingReadOnlyFileReplaced) {
    QTemporaryDir dir;
    Put(In(dir, IniFileName), "OLD=1\r\n");
    ASSERT_TRUE(MakeReadOnly(In(dir, IniFileName)));
    bool installed = false;
    ASSERT_TRUE(SaveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, &installed));
    EXPECT_TRUE(installed);
    EXPECT_EQ(Contents(In(dir, IniFileName)), Encoded(kLines));
    EXPECT_EQ(Mode(In(dir, IniFileName)) & 0222, 0u);
    EXPECT_FALSE(QFile::exists(In(dir, TempIniFileName)));
}

// The file did not exist at start, and another running copy has written one since.
TEST(SettingsFile, AnotherCopysNewerFileKept) {
    const QByteArray theirs = "FROM=other copy\r\n";
    QTemporaryDir dir;
    Put(In(dir, IniFileName), theirs);
    bool installed = true;
    ASSERT_TRUE(SaveSettingsFile(dir.path(), kLines, LineEncoding::Locale, false, &installed));
    EXPECT_FALSE(installed);
    EXPECT_EQ(Contents(In(dir, IniFileName)), theirs);
    EXPECT_EQ(Contents(In(dir, TempIniFileName)), Encoded(kLines));

    // The same through the fallback for file systems without a no-replace rename.
    EXPECT_FALSE(LinkThenUnlink(In(dir, TempIniFileName), In(dir, IniFileName)));
    EXPECT_EQ(Contents(In(dir, IniFileName)), theirs);
    EXPECT_TRUE(QFile::exists(In(dir, TempIniFileName)));
    ASSERT_TRUE(QFile::remove(In(dir, IniFileName)));
    EXPECT_TRUE(LinkThenUnlink(In(dir, TempIniFileName), In(dir, IniFileName)));
    EXPECT_EQ(Contents(In(dir, IniFileName)), Encoded(kLines));
    EXPECT_FALSE(QFile::exists(In(dir, TempIniFileName)));
}

// Failures that stop root too: the temporary name taken by a directory that cannot be deleted, and a
// write cut short as on a full disk (a file-size limit). The reason names the temporary file in full.
TEST(SettingsFile, FailedWriteLeavesOldFile) {
    const QByteArray old = "OLD=1\r\n";
    const char* const reasons[] = {": Is a directory", ": File too large"};
    for (int kind = 0; kind < 2; ++kind) {
        QTemporaryDir dir;
        Put(In(dir, IniFileName), old);
        bool ok = true;
        QString error;
        if (kind == 0) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString(TempIniFileName) + "/inside"));
            ok = SaveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, nullptr, &error);
        } else {
            rlimit saved{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            small.rlim_cur = 10;
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            ok = SaveSettingsFile(dir.path(), kLines, LineEncoding::Locale, true, nullptr, &error);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            EXPECT_FALSE(QFile::exists(In(dir, TempIniFileName)));
        }
        EXPECT_FALSE(ok) << kind;
        EXPECT_EQ(error, In(dir, TempIniFileName) + reasons[kind]) << kind;
        EXPECT_EQ(Contents(In(dir, IniFileName)), old) << kind;
    }
}

// Symbolic links the program did not make, under either name: what they lead to is neither written,
// nor removed, nor has its modes changed.
TEST(SettingsFile, LinksNeverFollowedWhenSaving) {
    struct Case {
        const char* what;
        const char* link_name; // TempIniFileName or IniFileName
        const char* target;    // "read-only", "writable" or "missing"
        bool existed_at_start; // for a link named TempIniFileName: a real settings file is there
        bool installed;        // else the link under IniFileName stays and the new file waits beside it
    };
    const Case cases[] = {
        {"leftover temporary name links to a read-only file", TempIniFileName, "read-only", true, true},
        {"leftover temporary name links to a writable file", TempIniFileName, "writable", false, true},
        {"leftover temporary name links nowhere", TempIniFileName, "missing", false, true},
        // Replacing the settings file replaces the link itself, never what it leads to.
        {"settings file read at start is a link", IniFileName, "writable", true, true},
        {"link appeared after start", IniFileName, "writable", false, false},
        {"link leading nowhere appeared after start", IniFileName, "missing", false, false},
    };
    const QByteArray theirs = "THEIRS=1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = In(elsewhere, "theirs.txt");
        if (QByteArray(c.target) != "missing") {
            Put(target, theirs);
            ASSERT_TRUE(QFile::setPermissions(target, QByteArray(c.target) == "read-only"
                                                          ? QFile::ReadOwner | QFile::ReadGroup
                                                          : QFile::ReadOwner | QFile::WriteOwner));
        }
        const mode_t target_mode = Mode(target);
        ASSERT_TRUE(QFile::link(target, In(dir, c.link_name)));
        if (QByteArray(c.link_name) == TempIniFileName && c.existed_at_start)
            Put(In(dir, IniFileName), "OLD=1\r\n");

        bool installed = !c.installed;
        ASSERT_TRUE(
            SaveSettingsFile(dir.path(), kLines, LineEncoding::Locale, c.existed_at_start, &installed));
        EXPECT_EQ(installed, c.installed);

        if (QByteArray(c.target) == "missing") {
            EXPECT_EQ(Kind(target), "missing");
        } else {
            EXPECT_EQ(Contents(target), theirs);
            EXPECT_EQ(Mode(target), target_mode);
        }
        const QString saved = In(dir, c.installed ? IniFileName : TempIniFileName);
        EXPECT_EQ(Kind(saved), "file");
        EXPECT_EQ(Contents(saved), Encoded(kLines));
        EXPECT_EQ(Mode(saved) & 0222, 0u);
        if (c.installed)
            EXPECT_EQ(Kind(In(dir, TempIniFileName)), "missing");
        else
            EXPECT_EQ(Kind(In(dir, IniFileName)), "link to " + target);
    }
}
