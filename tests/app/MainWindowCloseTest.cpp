// The window's life with real settings files: the first activation reads them once, every way of
// closing stops the tone before writing them and never waits for the sound system, the end of the
// desktop session writes them too, and nothing is heard after the window is gone.
#include "SettingsFiles.h"
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

namespace {
// Notes what the session is doing when the settings are written.
class WatchedWindow : public MainWindow {
  public:
    explicit WatchedWindow(FakeServices& fakes) : MainWindow(fakes.services()) {}
    QStringList log;
    int activations = 0;

    void applySettingsOnce() override {
        ++activations;
        MainWindow::applySettingsOnce();
    }
    void saveOnClose() override {
        log << QStringLiteral("save: closing %1, busy %2, on air %3")
                   .arg(session().closing())
                   .arg(session().busy())
                   .arg(session().onAir());
        MainWindow::saveOnClose();
    }
};

std::unique_ptr<WatchedWindow> openWatched(FakeServices& fakes, const QString& dir) {
    auto form = std::make_unique<WatchedWindow>(fakes);
    form->settingsDir = dir;
    form->settingsFileExisted = settingsFileExists(dir);
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

QString iniText(const QTemporaryDir& dir) {
    return QString::fromLatin1(readBytes(dir.filePath("Pelmora.ini")));
}
} // namespace

class MainWindowCloseTest : public QObject {
    Q_OBJECT
  private slots:
    void activatingAgainReadsNothing();
    void closeBeforeFirstActivationKeepsTheFile();
    void closeStopsTheToneThenSaves_data();
    void closeStopsTheToneThenSaves();
    void nothingRunsAfterDestroy();
    void sessionEndSavesAndTheProgramGoesOn();
};

void MainWindowCloseTest::activatingAgainReadsNothing() {
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "FTONE=1234\r\nEDDTMF1=1\r\n"));
    FakeServices fakes;
    auto form = openWatched(fakes, dir.path());
    QVERIFY(form);
    QCOMPARE(controlsOf(form).freeToneEdit->text(), QStringLiteral("1234"));
    form->showPresets();
    QVERIFY(QFile::setPermissions(dir.filePath("Pelmora.ini"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "FTONE=5678\r\nEDDTMF1=2\r\nLEFT=0\r\n"));
    const QStringList before = windowState(*form);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(form->activations, 2);
    QCOMPARE(windowState(*form), before); // the preset group still shows
    QVERIFY(before.contains("shows=presets"));
}

// Ended right after start (a signal from a terminal), the window never became active: the file's
// values are carried over, not replaced by the design values.
void MainWindowCloseTest::closeBeforeFirstActivationKeepsTheFile() {
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("Pelmora.ini"), "FTONE=1234\r\nLTONE=80\r\nEDDTMF2=*0\r\n"));
    FakeServices fakes;
    MainWindow form(fakes.services());
    form.settingsDir = dir.path();
    form.settingsFileExisted = true;
    QVERIFY(!form.settingsApplied);
    form.close();
    const QString text = iniText(dir);
    QVERIFY2(text.contains("\r\nFTONE=1234\r\nLTONE=80\r\n") && text.endsWith("\r\nEDDTMF2=*0\r\nDEVICE=\r\n" + kDefaultKeyingLines + kDefaultSignallingLines),
             qPrintable(text));
}

void MainWindowCloseTest::closeStopsTheToneThenSaves_data() {
    QTest::addColumn<QString>("playing");
    QTest::addColumn<QString>("way");
    QTest::newRow("tone, title bar") << "tone"
                                     << "close";
    QTest::newRow("tone, Exit button") << "tone"
                                       << "btnExit";
    QTest::newRow("tone, menu File Exit") << "tone"
                                          << "Exit1";
    QTest::newRow("a stop not yet heard") << "stopping"
                                          << "close";
    QTest::newRow("a tone not yet heard") << "handed over"
                                          << "close";
    QTest::newRow("sequence") << "sequence"
                              << "btnExit";
}

void MainWindowCloseTest::closeStopsTheToneThenSaves() {
    QFETCH(QString, playing);
    QFETCH(QString, way);
    QTemporaryDir dir;
    FakeServices fakes;
    auto form = openWatched(fakes, dir.path());
    QVERIFY(form);
    controlsOf(form).freeToneEdit->setText("1500");
    controlsOf(form).toneLengthEdit->setText("0"); // continuous: the tone plays until the close
    if (playing == "sequence") {
        controlsOf(form).toneLengthEdit->setText("100");
        controlsOf(form).recorderEdit->setText("123");
        form->playSequence();
        QVERIFY(playUntil(fakes, [&] { return controlsOf(form).recorderEdit->text() == QLatin1String("1"); }));
    } else {
        form->playFreeTone();
        if (playing != "handed over") QVERIFY(soundingFrames(play(fakes, 20)) > 0);
        if (playing == "stopping") form->toggle();
    }
    // The close serves no events: nothing posted before it runs until it has returned.
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    if (way == "btnExit")
        controlsOf(form).exitButton->click();
    else if (way == "Exit1")
        controlsOf(form).exitAction->trigger();
    else
        form->close();
    QVERIFY(!served);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->log, QStringList{"save: closing 1, busy 0, on air 0"});
    QCOMPARE(soundingFrames(play(fakes, 500)), 0);
    QVERIFY(!form->session().busy());
    if (playing == "sequence") QCOMPARE(controlsOf(form).recorderEdit->text(), QStringLiteral("1"));
    QVERIFY2(iniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(iniText(dir)));
    QCOMPARE(fakes.messages.shown, QStringList());
}

void MainWindowCloseTest::nothingRunsAfterDestroy() {
    QTemporaryDir dir;
    FakeServices fakes;
    auto form = openWatched(fakes, dir.path());
    QVERIFY(form);
    form->playFreeTone(); // a timed tone
    QVERIFY(soundingFrames(play(fakes, 20)) > 0);
    controlsOf(form).leftLevelSlider->setValue(9); // the level check is armed
    QVERIFY(form->session().levelApplyTimer()->isActive());

    form->close();
    QVERIFY(!form->session().levelApplyTimer()->isActive());
    QVERIFY(fakes.timers.pending().empty());
    const int timersSet = fakes.timers.setEventCalls();
    form.reset();
    QCoreApplication::processEvents();
    QCOMPARE(soundingFrames(play(fakes, 1000)), 0);
    QCOMPARE(fakes.timers.setEventCalls(), timersSet);
    QCOMPARE(fakes.messages.shown, QStringList());
}

// The session manager asks the program to save before the session ends (logout, shutdown). The
// logout may still be cancelled, so the window stays usable; a later close saves again.
void MainWindowCloseTest::sessionEndSavesAndTheProgramGoesOn() {
    QTemporaryDir dir; // no settings file at start
    FakeServices fakes;
    auto form = openWatched(fakes, dir.path());
    QVERIFY(form);
    controlsOf(form).freeToneEdit->setText("1500");
    controlsOf(form).toneLengthEdit->setText("0");
    form->playFreeTone();
    QVERIFY(soundingFrames(play(fakes, 20)) > 0);

    form->sessionEnding();
    QVERIFY(!form->session().busy());
    QCOMPARE(soundingFrames(play(fakes, 20)), 0);
    QVERIFY2(iniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(iniText(dir)));
    QVERIFY(form->isVisible() && !form->session().closing());

    form->playFreeTone(); // the program goes on
    QVERIFY(soundingFrames(play(fakes, 20)) > 0);
    form->toggle();
    play(fakes, 10);
    controlsOf(form).freeToneEdit->setText("1600");
    QVERIFY(form->close());
    QVERIFY2(iniText(dir).contains("\r\nFTONE=1600\r\n"), qPrintable(iniText(dir)));
    QVERIFY(!QFile::exists(dir.filePath("Pelmora.in_")));
    QCOMPARE(fakes.messages.shown, QStringList());

    // The request reaches the window: it is connected to the application's signal.
    QVERIFY(QObject::disconnect(qGuiApp, &QGuiApplication::commitDataRequest, form.get(), nullptr));
}

QTEST_MAIN(MainWindowCloseTest)
#include "MainWindowCloseTest.moc"
