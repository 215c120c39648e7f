// The settings file as the window reads and writes it: real files in a temporary directory, every
// value going through its control so that the control's own handling runs.
#include "SettingsFiles.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes `path` the current directory for the lifetime of the object.
class CurrentDirectory {
  public:
    // The initialiser saves the old directory before the body changes it. The other way round, the
    // destructor would only return to `path`.
    explicit CurrentDirectory(const QString& path) : saved_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }

  private:
    QString saved_;
};

// What is at `path` itself (a link is not followed): kind, inode, mode and what it holds. Equal
// before and after means nothing replaced, changed or removed it.
QString fingerprint(const QString& path) {
    // The fingerprint is built from `lstat`, so a link gives its own inode and mode, not those of
    // its target. Any `lstat` failure, not just an absent name, reads as "<missing>".
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0) return QStringLiteral("<missing>");
    // The mode is printed in octal with its file type bits, so a regular file with permissions
    // 0600 shows as 100600. A file renamed over the old one shows up as a different inode even
    // when the bytes are equal.
    QString print = QStringLiteral("inode %1 mode %2 ").arg(st.st_ino).arg(st.st_mode, 0, 8);
    // Returning here keeps the target from being opened, which matters for links whose target
    // cannot be read or does not exist.
    if (S_ISLNK(st.st_mode)) return print + "link to " + QFile::symLinkTarget(path);
    if (S_ISDIR(st.st_mode))
        return print + "holding " + QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(',');
    // Hex keeps every byte distinct and printable, so a changed line ending or byte order mark
    // shows in a failed comparison.
    if (S_ISREG(st.st_mode)) return print + "holding " + QString::fromLatin1(readBytes(path).toHex());
    // Pipes and other special files are described by inode and mode alone. Opening a pipe with no
    // writer for reading would block the test.
    return print;
}
} // namespace

class MainWindowSettingsTest : public QObject {
    Q_OBJECT
  private slots:
    void everyValueSurvivesARestart();
    // Qt Test pairs the slots by name: the one ending in `_data` fills a table, and its partner
    // then runs once for each row.
    void readValuesGoThroughTheControls_data();
    void readValuesGoThroughTheControls();
    void byteOrderMarkKept_data();
    void byteOrderMarkKept();
    void unwritableDirectory_data();
    void unwritableDirectory();
    void unreadFileLeftAlone_data();
    void unreadFileLeftAlone();
};

namespace {
// A sound card name with all that may trip a file or a menu up.
const QString kOddCardName = QStringLiteral(" Carte « radio » = USB & Co ");
// `kOddCardName` must stay defined above this list, because globals in one source file are
// initialised from top to bottom and the list copies the name.
const QList<SoundCard> kCards{{"Null Output", true}, {"Radio Interface", false}, {kOddCardName, false}};
} // namespace

// Sets values in a first window, closes it, compares the written file with the full expected text,
// then opens a second window on the same directory and compares the two window states.
void MainWindowSettingsTest::everyValueSurvivesARestart() {
    QTemporaryDir dir;
    // These two outlive the inner scope, where the first window and its services are destroyed
    // before the second window opens.
    QStringList left;
    QRect frame;
    {
        // Declared before the form, so it is destroyed after it; the window keeps using these
        // services until it goes.
        FakeServices fakes;
        fakes.soundCards.present = kCards;
        auto form = openWindow(fakes, dir.path());
        QVERIFY(form);
        form->move(30, 40);
        form->resize(696, 376);
        controlsOf(form).freeToneEdit->setText("1234.5");
        controlsOf(form).toneLengthEdit->setText("750");
        controlsOf(form).spacingEdit->setText("120");
        controlsOf(form).leftChannelCheck->setChecked(false);
        // Only the right slider is set, yet the file is expected to hold LLEVEL=14 as well as
        // RLEVEL=14, because the two levels move together.
        controlsOf(form).rightLevelSlider->setValue(14);
        controlsOf(form).correctionEdit->setText("-7");
        // Presets count from 1. The expected text has EDDTMF lines for 1, 3 and 10 only, so
        // presets left empty are not written.
        controlsOf(form).presetEdits[1]->setText("123A");
        controlsOf(form).presetEdits[3]->setText("*#0");
        controlsOf(form).presetEdits[10]->setText("D9");
        controlsOf(form).presetChecks[3]->setChecked(true);
        // The menu text doubles the ampersand, as a single one would mark a shortcut letter. The
        // name stored in the file has just one.
        QVERIFY(pickSoundCard(*form, " Carte « radio » = USB && Co "));
        form->setKeyingMethod(*parsePttMethod("rig:1035:/dev/serial/by-id/usb-Radio_Interface:9600"));
        form->setKeyLeadIn(150);
        form->setKeyTail(2000);
        // Zero is a value of its own: it has to be written as TXTIMEOUT=0 and not give way to the
        // usual 180.
        form->setKeyTimeout(0);
        // State and frame are taken before `close()`, which writes the file, so they describe the
        // window as it was saved.
        left = windowState(*form);
        frame = form->frameGeometry();
        QVERIFY(form->close());
        QCOMPARE(fakes.messages.shown, QStringList());
    }
    // POSH and POSW come from the window frame, not from the 696 by 376 passed to `resize`, since
    // the frame's extra size depends on the platform. The last `arg` call fills %3 and %4 in one
    // pass, so neither inserted text is searched for markers.
    const QString expected =
        QStringLiteral("[Pelmora V1.1.2 DX]\r\nPOSL=30\r\nPOST=40\r\nPOSH=%1\r\nPOSW=%2\r\n"
                       "FTONE=1234.5\r\nLTONE=750\r\nLSPACING=120\r\nLEFT=0\r\nRIGHT=1\r\n"
                       "LLEVEL=14\r\nRLEVEL=14\r\nCORFAC=-7\r\nCBDTMF=3\r\n"
                       "EDDTMF1=123A\r\nEDDTMF3=*#0\r\nEDDTMF10=D9\r\nDEVICE=%3\r\n"
                       "PTT=rig:1035:/dev/serial/by-id/usb-Radio_Interface:9600\r\nPTTLEAD=150\r\nPTTTAIL=2000\r\n"
                       "TXTIMEOUT=0\r\n%4")
            .arg(frame.height())
            .arg(frame.width())
            .arg(kOddCardName, kDefaultSignallingLines);
    QCOMPARE(QString::fromUtf8(readBytes(dir.filePath("Pelmora.ini"))), expected);
    // Pelmora.in_ is the temporary name used while saving; a finished save leaves nothing under
    // it.
    QVERIFY(!QFile::exists(dir.filePath("Pelmora.in_")));
    // The mask keeps just the write bits and expects none of them: the saved file is read-only for
    // owner, group and others.
    QCOMPARE(QFile::permissions(dir.filePath("Pelmora.ini")) &
                 (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // Fresh services, so whatever the second window knows can only have come from the file.
    FakeServices fakes;
    fakes.soundCards.present = kCards;
    auto again = openWindow(fakes, dir.path());
    QVERIFY(again);
    QCOMPARE(windowState(*again), left);
    // Guards the comparison above: two states that both held defaults would be equal too, so three
    // entries that differ from the defaults must be present.
    QVERIFY(left.contains("ticked=3") && left.contains("lblLeftLevel=Off") && left.contains("shows=CTCSS"));
    QCOMPARE(fakes.soundCards.current(), kOddCardName);
    QCOMPARE(fakes.keyingLine.methodsSet.size(), 1u); // the method read is set once
    QCOMPARE(fakes.messages.shown, QStringList());
}

// Each row gives the bytes of a settings file and the state entries that must follow from them;
// entries not named are not checked.
void MainWindowSettingsTest::readValuesGoThroughTheControls_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // entries of the window's state after reading
    // The lines apply in order: 10 moves both sliders to 10, then 12 moves both to 12, so the
    // later line decides for both channels.
    QTest::newRow("one level moves the other")
        << QByteArray("LLEVEL=10\r\nRLEVEL=12\r\n")
        << QStringList{"tkbLeftLevel=12", "tkbRightLevel=12", "lblLeftLevel=-12", "lblRightLevel=-12"};
    // 0 and 11 lie just outside the presets 1 to 10, and "two" is no number; each leaves nothing
    // selected. The text has no line ending, so an unfinished last line must be read too.
    for (const char* value : {"0", "11", "two"})
        QTest::newRow(qPrintable(QStringLiteral("CBDTMF=%1").arg(value)))
            << QByteArray("EDDTMF2=12\r\nCBDTMF=") + value << QStringList{"SelectedPreset=0", "ticked="};
    QTest::newRow("preset chosen") << QByteArray("CBDTMF=7\n")
                                   << QStringList{"SelectedPreset=7", "ticked=7", "shows=CTCSS"};
    // From "1-2 3,A#x*" the hyphen, space, comma and x are dropped, leaving 123A#*. EditDTMF1 must
    // stay empty: key EDDTMF10 may not be taken for EDDTMF1. A lone carriage return ends the line.
    QTest::newRow("preset text keeps key characters only")
        << QByteArray("EDDTMF10=1-2 3,A#x*\r") << QStringList{"EditDTMF10=123A#*", "EditDTMF1="};
    // The key ends at the first =, so the value is "12=34". That is no frequency, and the box goes
    // back to 1000.
    QTest::newRow("free tone with = inside is checked by its box")
        << QByteArray("FTONE=12=34\r\n") << QStringList{"edtF1=1000"};
    QTest::newRow("free tone kept as written") << QByteArray("FTONE= 88.5\r\n") << QStringList{"edtF1= 88.5"};
    // Only the 0 switches a channel off here; "false" leaves the right one on, with its label at
    // the default level of 6.
    QTest::newRow("left channel off")
        << QByteArray("LEFT=0\r\nRIGHT=false\r\n")
        << QStringList{"chkLeft=0", "lblLeftLevel=Off", "chkRight=1", "lblRightLevel=-6"};
    QTest::newRow("correction limited, the session takes the limit")
        << QByteArray("CORFAC=-80\r\n") << QStringList{"SpinEditCorrection=-50", "correction=-50"};
    // Text that is no number gives the default (500 for the length, 6 for the level), while a
    // number beyond the range is cut to its limit: 5000 becomes 2000.
    QTest::newRow("numbers replaced or limited")
        << QByteArray("LTONE=abc\r\nLSPACING=5000\r\nLLEVEL=x\r\n")
        << QStringList{"SpinEditDuree=500", "SpinEditSpacing=2000", "tkbLeftLevel=6"};
    // "plays on=" is where the next playback goes; empty for the default output.
    QTest::newRow("sound card named")
        << QByteArray("DEVICE=Radio Interface\r\n") << QStringList{"outputDevice=Radio Interface", "plays on=Radio Interface"};
    // The name holds an = and ends in a space with no line ending after it, so splitting at a
    // later = or trimming the value would lose part of it.
    QTest::newRow("sound card with spaces, = and non-ASCII, the last line read wins")
        << QByteArray("DEVICE=Radio Interface\r\nDEVICE=") + kOddCardName.toUtf8()
        << QStringList{"outputDevice=" + kOddCardName, "plays on=" + kOddCardName};
    QTest::newRow("sound card empty: the default output")
        << QByteArray("DEVICE=\r\n") << QStringList{"outputDevice=", "plays on="};
    QTest::newRow("no sound card line: the default output")
        << QByteArray("FTONE=1500\r\n") << QStringList{"edtF1=1500", "outputDevice=", "plays on="};
    // The keying lines: applied through the session, a bad line leaving what was there before it.
    QTest::newRow("keying read")
        << QByteArray("PTT=rigctld:radio.local:4533\r\nPTTLEAD=0\r\nPTTTAIL=2000\r\nTXTIMEOUT=86400\r\n")
        << QStringList{"PTT=rigctld:radio.local:4533", "PTTLEAD=0", "PTTTAIL=2000", "TXTIMEOUT=86400", "TX shown"};
    // Unlike the spacing, out-of-range keying values are refused, not cut to the limit. PTTLEAD
    // stays 300 after 2001 and 1.5. PTTTAIL and TXTIMEOUT have no good line at all and keep their
    // defaults of 100 and 180; 86401 is one above the 86400 accepted in the row before.
    QTest::newRow("bad keying lines leave the values before them")
        << QByteArray("PTT=-dtr:/dev/ttyS0\r\nPTT=bogus:1\r\nPTT=cm108:/dev/hidraw0:9\r\nPTTLEAD=300\r\n"
                      "PTTLEAD=2001\r\nPTTLEAD=1.5\r\nPTTTAIL=-1\r\nPTTTAIL=x\r\nTXTIMEOUT=86401\r\nTXTIMEOUT=\r\n")
        << QStringList{"PTT=-dtr:/dev/ttyS0", "PTTLEAD=300", "PTTTAIL=100", "TXTIMEOUT=180", "TX shown"};
    QTest::newRow("no keying lines: no method, the usual timing")
        << QByteArray("FTONE=1500\r\nDEVICE=\r\n")
        << QStringList{"PTT=none", "PTTLEAD=200", "PTTTAIL=100", "TXTIMEOUT=180", "TX hidden"};
    // Keys match exactly: neither lower case nor a space before the = is accepted.
    QTest::newRow("sound card key spelled otherwise is no key")
        << QByteArray("device=Radio Interface\r\nDEVICE =Radio Interface\r\n") << QStringList{"outputDevice=", "plays on="};
}

void MainWindowSettingsTest::readValuesGoThroughTheControls() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The file has to exist before `openWindow`, since the settings are read while the window
    // opens.
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), file));
    FakeServices fakes;
    fakes.soundCards.present = kCards;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    // The sound card service's own answer is added to the window state, so a row can check both
    // the name the window holds and the output really chosen.
    const QStringList state = windowState(*form) << "plays on=" + fakes.soundCards.current();
    // `contains` compares whole entries, so "ticked=" matches only when no preset is ticked, and
    // not "ticked=7".
    for (const QString& entry : expected)
        QVERIFY2(state.contains(entry), qPrintable(state.join(" | ")));
    // Bad values are replaced or ignored silently; no row may bring up a message.
    QCOMPARE(fakes.messages.shown, QStringList());
}

void MainWindowSettingsTest::byteOrderMarkKept_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("codec");
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << int(QStringConverter::Utf8);
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << int(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << int(QStringConverter::Utf16BE);
}

// Writes a file in the row's encoding, changes one value through the window, closes it, and checks
// that the new file has the same mark and encoding.
void MainWindowSettingsTest::byteOrderMarkKept() {
    QFETCH(QByteArray, mark);
    QFETCH(int, codec);
    const auto encoding = static_cast<QStringConverter::Encoding>(codec);
    QTemporaryDir dir;
    const QString path = dir.filePath("Pelmora.ini");
    // Without the `WriteBom` flag the encoder adds no mark, so the test puts it in front by hand.
    QStringEncoder encode(encoding, QStringConverter::Flag::Stateless);
    QVERIFY(writeBytes(
        path, mark + QByteArray(encode.encode(u"[Pelmora V1.0 DX]\r\nFTONE=1234\r\nEDDTMF4=12\r\n"))));

    FakeServices fakes;
    auto form = openWindow(fakes, dir.path());
    QVERIFY(form);
    QCOMPARE(controlsOf(form).freeToneEdit->text(), QStringLiteral("1234"));
    QCOMPARE(controlsOf(form).presetEdits[4]->text(), QStringLiteral("12"));
    controlsOf(form).freeToneEdit->setText("4321");
    QVERIFY(form->close());

    const QByteArray written = readBytes(path);
    QVERIFY(written.startsWith(mark));
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    // `decode` converts only when its result becomes a QString. Storing it with `auto` would leave
    // `hasError()` below with nothing to report.
    const QString text = decode.decode(written.sliced(mark.size()));
    QVERIFY(!decode.hasError());
    // The header is rewritten from V1.0 to the current version, the edited tone is saved, and the
    // untouched preset 4 is carried over in the new encoding.
    QVERIFY2(text.startsWith("[Pelmora V1.1.2 DX]\r\nPOSL=") && text.contains("\r\nFTONE=4321\r\n") &&
                 text.endsWith("\r\nEDDTMF4=12\r\nDEVICE=\r\n" + kDefaultKeyingLines + kDefaultSignallingLines),
             qPrintable(text));
}

void MainWindowSettingsTest::unwritableDirectory_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason"); // the system's text, about the temporary file
    QTest::newRow("temporary name taken by a directory") << "blocked"
                                                         << "Is a directory";
    QTest::newRow("directory inside a regular file") << "inside a file"
                                                     << "Not a directory";
    QTest::newRow("temporary name taken, current directory") << "blocked, current"
                                                             << "Is a directory";
}

// All fail for root too. The message names the file with its full path, also when the program's
// directory is given as the current one, and says what the system answered.
void MainWindowSettingsTest::unwritableDirectory() {
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    QString dir = tmp.path();
    QString fullDir = tmp.path();
    const QByteArray old = "FTONE=777\r\n";
    // Declared after `tmp`, so it is destroyed first and the process leaves the temporary
    // directory before that is removed.
    CurrentDirectory current(tmp.path());
    if (place.startsWith("blocked")) {
        QVERIFY(writeBytes(tmp.filePath("Pelmora.ini"), old));
        // The subdirectory keeps Pelmora.in_ from being empty, so a plain directory removal could
        // not free the name either.
        QVERIFY(QDir(dir).mkpath("Pelmora.in_/inside"));
        if (place.endsWith("current")) {
            // An empty settings directory stands for the current one; the message must still give
            // the full path.
            dir.clear();
            fullDir = QDir::currentPath(); // as the system names it, links resolved
        }
    } else {
        // A regular file used as a parent directory makes every path below it fail, for reading as
        // well as writing.
        QVERIFY(writeBytes(tmp.filePath("plain"), "not a directory"));
        dir = fullDir = tmp.filePath("plain/settings");
    }

    FakeServices fakes;
    auto form = openWindow(fakes, dir);
    QVERIFY(form);
    // 777 shows that the old file was read; with no file reachable the box keeps its default of
    // 1000.
    QCOMPARE(controlsOf(form).freeToneEdit->text(), QString::fromLatin1(place.startsWith("blocked") ? "777" : "1000"));
    controlsOf(form).freeToneEdit->setText("1500");
    QVERIFY(form->close()); // the close goes ahead
    // The list holds exactly one message, so opening the window said nothing, even where the path
    // led through a regular file.
    QCOMPARE(fakes.messages.shown, QStringList{"error: Can't create " + fullDir + "/Pelmora.ini\n" +
                                               fullDir + "/Pelmora.in_: " + reason});
    if (place.startsWith("blocked")) QCOMPARE(readBytes(tmp.filePath("Pelmora.ini")), old);
    // Only regular files are counted: Pelmora.ini or "plain". The directory Pelmora.in_ does not
    // count.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), 1); // nothing left beside it
}

void MainWindowSettingsTest::unreadFileLeftAlone_data() {
    // The wording of `kind` steers the test: its start picks what is created, and the ending
    // "current" opens the window with an empty directory.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // the system's text the start-up message ends with
    QTest::newRow("no read permission") << "write-only file"
                                        << "Permission denied";
    QTest::newRow("input/output error") << "link to a file that fails when read"
                                        << "Input/output error";
    QTest::newRow("a directory") << "directory"
                                 << "Is a directory";
    QTest::newRow("a named pipe") << "named pipe"
                                  << "Not a regular file";
    QTest::newRow("a link leading nowhere") << "link leading nowhere"
                                            << "No such file or directory";
    QTest::newRow("a directory, current directory") << "directory, current"
                                                    << "Is a directory";
}

// The file was there but could not be read at start-up: the user heard why then, and neither the
// end of the session nor the close replaces it with the values the window shows.
void MainWindowSettingsTest::unreadFileLeftAlone() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Permission bits do not stop root from reading, so the expected failure would not happen.
    if (kind == "write-only file" && ::geteuid() == 0) QSKIP("root reads any file");
    QTemporaryDir dir;
    CurrentDirectory current(dir.path());
    const QString ini = dir.filePath("Pelmora.ini");
    if (kind == "write-only file") {
        QVERIFY(writeBytes(ini, "FTONE=777\r\nEDDTMF1=123A\r\n"));
        QVERIFY(QFile::setPermissions(ini, QFile::WriteOwner));
    } else if (kind.startsWith("directory")) {
        QVERIFY(QDir(dir.path()).mkpath("Pelmora.ini/presets"));
    } else if (kind == "named pipe") {
        // Opening a pipe for reading waits for a writer, and there is none, so the window must
        // recognise the pipe without such an open.
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
    } else if (kind == "link leading nowhere") {
        // The directory "gone" is never made. The name itself exists, so this counts as a file
        // that could not be read, unlike an absent file, which brings no message.
        QVERIFY(QFile::link(dir.filePath("gone/Pelmora.ini"), ini));
    } else {
        // A regular file to every check, and reading it fails with an I/O error, also for root.
        QVERIFY(QFile::link("/proc/self/mem", ini));
    }
    // Taken once the file is set up and before any window exists, so it covers the start-up read
    // as well as both ways of saving.
    const QString before = fingerprint(ini);

    FakeServices fakes;
    auto form = openWindow(fakes, kind.endsWith("current") ? QString() : dir.path());
    QVERIFY(form);
    const QString fullPath = kind.endsWith("current") ? QDir::currentPath() + "/Pelmora.ini" : ini;
    const QStringList said{"error: Can't read " + fullPath + "\n" + reason};
    QCOMPARE(fakes.messages.shown, said);
    // Makes the window's values differ from the file's, so a save that went ahead would show.
    controlsOf(form).freeToneEdit->setText("1500");

    // The end of the session and the close are checked one after the other, so a failure tells
    // which of them touched the file.
    form->sessionEnding();
    QCOMPARE(fingerprint(ini), before);
    QVERIFY(form->close());
    QCOMPARE(fingerprint(ini), before);
    // No temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{"Pelmora.ini"});
    QCOMPARE(fakes.messages.shown, said); // nothing more at the end of the session or the close
}

// The class with `Q_OBJECT` is defined in a source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(MainWindowSettingsTest)
#include "MainWindowSettingsTest.moc"
