// The window's life with real settings files: the first activation reads them once, every way of
// closing stops the tone before writing them, the end of the desktop session writes them too, and
// nothing runs after the window is gone.
#include "SettingsFiles.h"
#include "timer/MMTimer.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

#include <functional>

namespace {
// Notes what the device and the engine are doing when the settings are written.
class WatchedForm : public TForm1 {
  public:
    explicit WatchedForm(FakeServices& fakes) : TForm1(fakes.services()), fakes_(fakes) {}
    QStringList log;
    int activations = 0;

    void FormActivate() override {
        ++activations;
        TForm1::FormActivate();
    }
    void FormClose() override {
        log << QStringLiteral("save: device %1, shutoff %2")
                   .arg(fakes_.device.is_open ? "open" : "closed")
                   .arg(engine.shutoff);
        TForm1::FormClose();
    }

  private:
    FakeServices& fakes_;
};

std::unique_ptr<WatchedForm> OpenWatched(FakeServices& fakes, const QString& dir) {
    auto form = std::make_unique<WatchedForm>(fakes);
    form->SettingsDir = dir;
    form->IniExists = SettingsFileExists(dir);
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

bool Playing(const FakeServices& fakes) {
    return fakes.device.is_open && fakes.device.queued.size() == 2;
}

QString IniText(const QTemporaryDir& dir) {
    return QString::fromLatin1(ReadBytes(dir.filePath("Pelmora.ini")));
}
} // namespace

class MainFormCloseTest : public QObject {
    Q_OBJECT
  private slots:
    void activatingAgainReadsNothing();
    void closeBeforeFirstActivationKeepsTheFile();
    void closeStopsTheToneThenSaves_data();
    void closeStopsTheToneThenSaves();
    void nothingRunsAfterDestroy();
    void sessionEndSavesAndTheProgramGoesOn();
};

void MainFormCloseTest::activatingAgainReadsNothing() {
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("Pelmora.ini"), "FTONE=1234\r\nEDDTMF1=1\r\n"));
    FakeServices fakes;
    auto form = OpenWatched(fakes, dir.path());
    QVERIFY(form);
    QCOMPARE(form->edtF1->text(), QStringLiteral("1234"));
    form->MenuPresetDTMFClick();
    QVERIFY(QFile::setPermissions(dir.filePath("Pelmora.ini"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(WriteBytes(dir.filePath("Pelmora.ini"), "FTONE=5678\r\nEDDTMF1=2\r\nLEFT=0\r\n"));
    const QStringList before = WindowState(*form);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(form->activations, 2);
    QCOMPARE(WindowState(*form), before); // the preset group still shows
    QVERIFY(before.contains("shows=presets"));
}

// Ended right after start (a signal from a terminal), the window never became active: the file's
// values are carried over, not replaced by the design values.
void MainFormCloseTest::closeBeforeFirstActivationKeepsTheFile() {
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("Pelmora.ini"), "FTONE=1234\r\nLTONE=80\r\nEDDTMF2=*0\r\n"));
    FakeServices fakes;
    TForm1 form(fakes.services());
    form.SettingsDir = dir.path();
    form.IniExists = true;
    QVERIFY(!form.SettingsApplied);
    form.close();
    const QString text = IniText(dir);
    QVERIFY2(text.contains("\r\nFTONE=1234\r\nLTONE=80\r\n") && text.endsWith("\r\nEDDTMF2=*0\r\n"),
             qPrintable(text));
}

void MainFormCloseTest::closeStopsTheToneThenSaves_data() {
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

void MainFormCloseTest::closeStopsTheToneThenSaves() {
    QFETCH(QString, playing);
    QFETCH(QString, way);
    QTemporaryDir dir;
    FakeServices fakes;
    auto form = OpenWatched(fakes, dir.path());
    QVERIFY(form);
    form->edtF1->setText("1500");
    form->SpinEditDuree->setText("0"); // continuous: the tone plays until the close
    auto closeWindow = [&] {
        if (way == "btnExit")
            form->btnExit->click();
        else if (way == "Exit1")
            form->Exit1->trigger();

        else
            form->close();
    };
    // Closes as soon as two chunks are queued, from inside whatever wait runs then.
    std::function<void()> closeWhenPlaying = [&] {
        if (Playing(fakes))
            closeWindow();
        else
            QTimer::singleShot(0, form.get(), closeWhenPlaying);
    };

    if (playing == "sequence") {
        form->SpinEditDuree->setText("100");
        form->EditDTMF->setText("123");
        QTimer::singleShot(0, form.get(), closeWhenPlaying);
        form->MenuReplaylastDTMFClick(); // returns once the sequence has ended
        QCOMPARE(fakes.device.opens, 1); // the keys after the first were dropped
    } else {
        form->ButtonToneClick();
        QTRY_VERIFY(Playing(fakes));
        if (playing == "stopping") {
            QTimer::singleShot(0, form.get(), closeWindow);
            form->btnStartClick(); // the stop's wait for the device serves the close
        } else {
            closeWindow();
        }
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(form->log, QStringList{"save: device closed, shutoff 1"});
    QVERIFY(fakes.device.calls.back() == "close");
    QVERIFY2(IniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(IniText(dir)));
    QCOMPARE(fakes.messages.shown, QStringList());
}

void MainFormCloseTest::nothingRunsAfterDestroy() {
    QTemporaryDir dir;
    FakeServices fakes;
    auto form = OpenWatched(fakes, dir.path());
    QVERIFY(form);
    form->ButtonToneClick(); // a timed tone: the length timer is armed
    QTRY_VERIFY(Playing(fakes));
    form->tkbLeftLevel->setValue(9); // the level check is armed
    QVERIFY(form->MMTimerDuree->Enabled() && form->Timer1->isActive());
    const std::uint32_t length_event = form->MMTimerDuree->TimerID();
    QVERIFY(fakes.timers.Find(length_event));

    form->close();
    QVERIFY(!form->MMTimerDuree->Enabled() && !form->MMTimerSpacing->Enabled() && !form->Timer1->isActive());
    QVERIFY(fakes.timers.Pending().empty());
    const auto calls = fakes.device.calls;
    form.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!fakes.timers.Fire(length_event));
    QVERIFY(fakes.device.calls == calls);
    QVERIFY(!fakes.device.is_open);
}

// The session manager asks the program to save before the session ends (logout, shutdown). The
// logout may still be cancelled, so the window stays usable; a later close saves again.
void MainFormCloseTest::sessionEndSavesAndTheProgramGoesOn() {
    QTemporaryDir dir; // no settings file at start
    FakeServices fakes;
    auto form = OpenWatched(fakes, dir.path());
    QVERIFY(form);
    form->edtF1->setText("1500");
    form->SpinEditDuree->setText("0");
    form->ButtonToneClick();
    QTRY_VERIFY(Playing(fakes));

    form->SessionEnding();
    QVERIFY(!fakes.device.is_open && !form->engine.sweep_running);
    QVERIFY2(IniText(dir).contains("\r\nFTONE=1500\r\n"), qPrintable(IniText(dir)));
    QVERIFY(form->isVisible() && !form->Closing());

    form->ButtonToneClick(); // the program goes on
    QTRY_VERIFY(Playing(fakes));
    form->btnStartClick();
    form->edtF1->setText("1600");
    QVERIFY(form->close());
    QVERIFY2(IniText(dir).contains("\r\nFTONE=1600\r\n"), qPrintable(IniText(dir)));
    QVERIFY(!QFile::exists(dir.filePath("Pelmora.in_")));
    QCOMPARE(fakes.messages.shown, QStringList());

    // The request reaches the window: it is connected to the application's signal.
    QVERIFY(QObject::disconnect(qGuiApp, &QGuiApplication::commitDataRequest, form.get(), nullptr));
}

QTEST_MAIN(MainFormCloseTest)
#include "MainFormCloseTest.moc"
