// The window's life with real settings files: the first activation reads them once, every way of
// closing stops the tone before writing them, the end of the desktop session writes them too, and
// nothing runs after the window is gone.
#include "SettingsFiles.h"
#include "tests/support/WindowControls.h"
#include "timer/PrecisionTimer.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

#include <functional>

namespace {
// Notes what the device and the engine are doing when the settings are written.
class WatchedWindow : public MainWindow {
  public:
    explicit WatchedWindow(FakeServices& fakes) : MainWindow(fakes.services()), fakes_(fakes) {}
    QStringList log;
    int activations = 0;

    void applySettingsOnce() override {
        ++activations;
        MainWindow::applySettingsOnce();
    }
    void saveOnClose() override {
        log << QStringLiteral("save: device %1, shutoff %2")
                   .arg(fakes_.device.isOpen ? "open" : "closed")
                   .arg(session().output().stopRequested);
        MainWindow::saveOnClose();
    }

  private:
    FakeServices& fakes_;
};

std::unique_ptr<WatchedWindow> openWatched(FakeServices& fakes, const QString& dir) {
    auto form = std::make_unique<WatchedWindow>(fakes);
    form->settingsDir = dir;
    form->settingsFileExisted = settingsFileExists(dir);
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

bool isPlaying(const FakeServices& fakes) {
    return fakes.device.isOpen && fakes.device.queued.size() == 2;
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
    QTest::newRow("a stop waiting for the device") << "stopping"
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
    auto closeWindow = [&] {
        if (way == "btnExit")
            controlsOf(form).exitButton->click();
        else if (way == "Exit1")
            controlsOf(form).exitAction->trigger();

        else
            form->close();
    };
    // Closes as soon as two chunks are queued, from inside whatever wait runs then.
    std::function<void()> closeWhenPlaying = [&] {
        if (isPlaying(fakes))
            closeWindow();
        else
            QTimer::singleShot(0, form.get(), closeWhenPlaying);
    };

    if (playing == "sequence") {
        controlsOf(form).toneLengthEdit->setText("100");
        controlsOf(form).recorderEdit->setText("123");
        QTimer::singleShot(0, form.get(), closeWhenPlaying);
        form->playSequence(); // returns once the sequence has ended
        QCOMPARE(fakes.device.opens, 1); // the keys after the first were dropped
    } else {
        form->playFreeTone();
        QTRY_VERIFY(isPlaying(fakes));
        if (playing == "stopping") {
            QTimer::singleShot(0, form.get(), closeWindow);
            form->toggle(); // the stop's wait for the device serves the close
        } else {
            closeWindow();
        }
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(form->log, QStringList{"save: device closed, shutoff 1"});
    QVERIFY(fakes.device.calls.back() == "close");
    QVERIFY2(iniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(iniText(dir)));
    QCOMPARE(fakes.messages.shown, QStringList());
}

void MainWindowCloseTest::nothingRunsAfterDestroy() {
    QTemporaryDir dir;
    FakeServices fakes;
    auto form = openWatched(fakes, dir.path());
    QVERIFY(form);
    form->playFreeTone(); // a timed tone: the length timer is armed
    QTRY_VERIFY(isPlaying(fakes));
    controlsOf(form).leftLevelSlider->setValue(9); // the level check is armed
    QVERIFY(form->session().toneLengthTimer()->enabled() && form->session().levelApplyTimer()->isActive());
    const std::uint32_t lengthEvent = form->session().toneLengthTimer()->eventId();
    QVERIFY(fakes.timers.find(lengthEvent));

    form->close();
    QVERIFY(!form->session().toneLengthTimer()->enabled() && !form->session().spacingTimer()->enabled() && !form->session().levelApplyTimer()->isActive());
    QVERIFY(fakes.timers.pending().empty());
    const auto calls = fakes.device.calls;
    form.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!fakes.timers.fire(lengthEvent));
    QVERIFY(fakes.device.calls == calls);
    QVERIFY(!fakes.device.isOpen);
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
    QTRY_VERIFY(isPlaying(fakes));

    form->sessionEnding();
    QVERIFY(!fakes.device.isOpen && !form->session().output().playing);
    QVERIFY2(iniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(iniText(dir)));
    QVERIFY(form->isVisible() && !form->session().closing());

    form->playFreeTone(); // the program goes on
    QTRY_VERIFY(isPlaying(fakes));
    form->toggle();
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
