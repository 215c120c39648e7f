// The sequence player as the window's mouse reaches it, heard on the scripted stream.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"

#include <QPushButton>
#include <QTest>

class SequenceWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
    void cleanup() { t_.reset(); }
    void mouseDownOnStopDropsTheRest();
    void toneClickWhileTheSequenceWaitsEndsIt();

  private:
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    void showWindow() {
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    std::unique_ptr<WindowUnderTest> t_;
};

// Any mouse button pressed on Stop ends the sequence at the press, not at the release: the key sounding
// plays to its length, the keys after it are never heard.
void SequenceWindowTest::mouseDownOnStopDropsTheRest() {
    showWindow();
    controlsOf(form()).recorderEdit->setText(QStringLiteral("1234"));
    form().playSequence();
    QVERIFY(playUntil(fakes(), [&] { return controlsOf(form()).recorderEdit->text() == QLatin1String("12"); }));
    QTest::mousePress(controlsOf(form()).stopSequenceButton, Qt::RightButton);
    QVERIFY(form().session().keysLeft().isEmpty());
    QVERIFY(!form().session().sequenceRunning());
    QTest::mouseRelease(controlsOf(form()).stopSequenceButton, Qt::RightButton);
    const std::vector<AudioSample> rest = play(fakes(), 1000);
    QVERIFY(!form().session().busy());
    // The second key had sounded for 10 ms at most; it ends at its 500 ms.
    QVERIFY(soundEndFrame(rest) > framesOfMs(480) && soundEndFrame(rest) <= framesOfMs(500));
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));
}

// A click on a tone while the sequence waits for the sound stream cancels the waiting start and the sequence
// with it: its Stop button goes, Start comes back, and nothing is on the air.
void SequenceWindowTest::toneClickWhileTheSequenceWaitsEndsIt() {
    showWindow();
    fakes().stream.fail(StreamError::Lost); // gone while idle: the next start opens it again
    fakes().stream.autoReady = false;
    controlsOf(form()).recorderEdit->setText(QStringLiteral("12"));
    form().playSequence();
    QVERIFY(form().session().waitingForStream());
    QTest::mouseClick(controlsOf(form()).burstButton, Qt::LeftButton);
    QVERIFY(!form().session().waitingForStream() && !form().session().busy());
    fakes().stream.becomeReady();
    QCOMPARE(soundingFrames(play(fakes(), 1500)), 0);
    const QString shown = QStringLiteral("sequence %1, Stop %2, Start %3, %4")
                              .arg(form().session().sequenceRunning() ? "running" : "at rest",
                                   controlsOf(form()).stopSequenceButton->isHidden() ? "hidden" : "shown",
                                   controlsOf(form()).startButton->isEnabled() ? "enabled" : "locked",
                                   form().session().onAir() ? "on the air" : "off the air");
    QCOMPARE(shown, QStringLiteral("sequence at rest, Stop hidden, Start enabled, off the air"));
    QCOMPARE(fakes().messages.shown, QStringList());
}

QTEST_MAIN(SequenceWindowTest)
#include "SequenceWindowTest.moc"
