// The sequence player as the window's mouse reaches it. The player waits in an event loop of its own;
// an autopilot turns with that loop, lets the millisecond timers elapse and acts for the user.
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

// Any mouse button pressed on Stop ends the sequence at the press, not at the release.
void SequenceWindowTest::mouseDownOnStopDropsTheRest() {
    showWindow();
    controlsOf(form()).recorderEdit->setText(QStringLiteral("1234"));
    Autopilot pilot(form().session(), fakes());
    bool pressed = false;
    bool endedAtPress = false;
    pilot.script = [&] {
        if (pressed || fakes().device.opens < 2) return;
        pressed = true;
        QTest::mousePress(controlsOf(form()).stopSequenceButton, Qt::RightButton);
        endedAtPress = form().session().keysLeft().isEmpty();
        QTest::mouseRelease(controlsOf(form()).stopSequenceButton, Qt::RightButton);
    };
    form().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(endedAtPress);
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("12"));
}

QTEST_MAIN(SequenceWindowTest)
#include "SequenceWindowTest.moc"
