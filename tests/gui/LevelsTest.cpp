// Output level, channel switches and correction through the window: the coupled bars, the labels,
// the one-second check and the restart it makes, and the correction factor.
#include "ToneDriving.h"
#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

class LevelsTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init and cleanup around each test function and each data row, so every row
    // starts with a fresh window at its starting levels and a fresh fake device.
    void init() { t_ = std::make_unique<FormUnderTest>(); }
    void cleanup() { t_.reset(); }
    void barsMoveTogether_data();
    void barsMoveTogether();
    void channelOffShowsOff();
    void secondChangeDoesNotRestartTheCheck();
    void checkRestartsOnlyForRealChanges_data();
    void checkRestartsOnlyForRealChanges();
    void bothChannelsOffPlaysSilenceThatStartCannotStop();
    void restartedKeyIsRecordedAgain();
    void correctionFollowsTheBox();

  private:
    TForm1& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    std::unique_ptr<FormUnderTest> t_;
};

// A bar position is an attenuation in decibels, and the amplitude is 10 to the power of
// -position/20: position 10 gives 10^-0.5 = 0.316228, position 26 gives 10^-1.3 = 0.0501187.
void LevelsTest::barsMoveTogether_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("left to 0") << false << 0 << "-0" << 1.0;
    QTest::newRow("right to 0") << true << 0 << "-0" << 1.0;
    QTest::newRow("left to 10") << false << 10 << "-10" << 0.316228;
    QTest::newRow("right to 26") << true << 26 << "-26" << 0.0501187;
    // The slider limits 40 to its maximum of 26, so label and amplitude are those of the row
    // above.
    QTest::newRow("right beyond the range") << true << 40 << "-26" << 0.0501187;
}

void LevelsTest::barsMoveTogether() {
    QFETCH(bool, right);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(double, amplitude);
    (right ? form().tkbRightLevel : form().tkbLeftLevel)->setValue(position);
    const SignalGenerator& g = form().engine.generator;
    // Only one bar was moved, yet both must stand at the limited position.
    for (QSlider* bar : {form().tkbLeftLevel, form().tkbRightLevel})
        QCOMPARE(bar->value(), std::min(position, 26));
    QCOMPARE(form().lblLeftLevel->text(), label);
    QCOMPARE(form().lblRightLevel->text(), label);
    // The expected amplitudes are written with about six digits, hence the tolerance.
    QVERIFY2(std::abs(g.left_amplitude - amplitude) < 1e-6, qPrintable(QString::number(g.left_amplitude)));
    QCOMPARE(g.right_amplitude, g.left_amplitude);
    // QCOMPARE on doubles accepts tiny differences, so full level is checked once more with an
    // exact comparison.
    if (position == 0) QVERIFY(g.left_amplitude == 1.0);
    QVERIFY(form().Timer1->isActive());
}

void LevelsTest::channelOffShowsOff() {
    form().chkLeft->setChecked(false);
    const SignalGenerator& g = form().engine.generator;
    QCOMPARE(form().lblLeftLevel->text(), QStringLiteral("Off"));
    // The right channel keeps the starting position 6, and 10^(-6/20) = 0.501187.
    QCOMPARE(form().lblRightLevel->text(), QStringLiteral("-6"));
    QCOMPARE(g.left_amplitude, 0.0);
    QVERIFY(std::abs(g.right_amplitude - 0.501187) < 1e-6);
    // Switching the channel on again takes its level from the bar, which the switch did not move.
    form().chkLeft->setChecked(true);
    QCOMPARE(form().lblLeftLevel->text(), QStringLiteral("-6"));
    QCOMPARE(g.left_amplitude, g.right_amplitude);
}

void LevelsTest::secondChangeDoesNotRestartTheCheck() {
    QVERIFY(!form().Timer1->isActive());
    form().tkbLeftLevel->setValue(9);
    QVERIFY(form().Timer1->isActive());
    QCOMPARE(form().Timer1->interval(), 1000);
    // The countdown runs while events are not served. The timer may run up to 5 % off its interval,
    // so the pause is long enough to tell a running countdown from one started afresh.
    QTest::qSleep(150);
    // A countdown still running has at most 1050 - 150 = 900 ms left and a fresh one at least 950,
    // so the limit of 925 below separates the two.
    form().chkRight->setChecked(false);
    form().tkbRightLevel->setValue(12);
    QVERIFY(form().Timer1->isActive());
    // Started afresh it would have at least 950 ms left again.
    QVERIFY2(form().Timer1->remainingTime() <= 925,
             qPrintable(QString::number(form().Timer1->remainingTime())));
}

namespace {
// Carried through the test table as int, which needs no metatype registration; being unscoped, the
// names still work as case labels for that int.
enum Changes { BarTwice, BarAndBack, BoxOffAndOn, LeftOff, NoChange };
}

void LevelsTest::checkRestartsOnlyForRealChanges_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("restarts");
    // Two moves before one check count as one change, so the device is reopened once, not twice.
    QTest::newRow("bar moved twice") << int(BarTwice) << 1;
    QTest::newRow("bar moved and back") << int(BarAndBack) << 0;
    QTest::newRow("box off and on again") << int(BoxOffAndOn) << 0;
    QTest::newRow("left channel off") << int(LeftOff) << 1;
    QTest::newRow("nothing changed") << int(NoChange) << 0;
}

void LevelsTest::checkRestartsOnlyForRealChanges() {
    QFETCH(int, changes);
    QFETCH(int, restarts);
    fakes().device.record_samples = true;
    // Length 0 makes the tone continuous, so it is still playing when the check runs.
    form().SpinEditDuree->setValue(0);
    form().ButtonTone1750Click();
    Settle();
    switch (changes) {
    case BarTwice:
        form().tkbLeftLevel->setValue(3);
        form().tkbRightLevel->setValue(0);
        break;
    case BarAndBack:
        form().tkbLeftLevel->setValue(20);
        // Position 6 is where the bars start, so at the check the levels equal those already
        // playing.
        form().tkbLeftLevel->setValue(6);
        break;
    case BoxOffAndOn:
        form().chkRight->setChecked(false);
        form().chkRight->setChecked(true);
        break;
    case LeftOff:
        form().chkLeft->setChecked(false);
        break;
    case NoChange:
        break;
    }
    // The timer's handler is called directly, which spares the test the wait of a second.
    form().Timer1Timer();
    Settle();
    QVERIFY(!form().Timer1->isActive());
    // The first open belongs to the tone itself; each restart adds one.
    QCOMPARE(fakes().device.opens, 1 + restarts);
    QVERIFY(form().engine.sweep_running);
    QCOMPARE(form().engine.generator.f_min, 1750.0);
    // The tables in use carry the current levels.
    const SignalGenerator& g = form().engine.generator;
    QCOMPARE(g.present_left_amplitude, g.left_amplitude);
    QCOMPARE(g.present_right_amplitude, g.right_amplitude);
    if (changes == LeftOff) {
        // Silence on the left, the tone on the right, still two channels.
        const std::vector<audio_sample>& chunk = fakes().device.written.back();
        bool left_silent = true, right_sounds = false;
        // Samples are interleaved, left at even and right at odd indexes. One sample other than 0
        // is enough on the right, since a tone also passes through zero, while the left must be 0
        // throughout.
        for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
            left_silent = left_silent && chunk[i] == 0;
            right_sounds = right_sounds || chunk[i + 1] != 0;
        }
        QVERIFY(left_silent);
        QVERIFY(right_sounds);
    }
}

void LevelsTest::bothChannelsOffPlaysSilenceThatStartCannotStop() {
    fakes().device.record_samples = true;
    form().CtcssClick(1); // with the tone length of 500 ms
    Settle();
    form().chkLeft->setChecked(false);
    form().chkRight->setChecked(false);
    form().Timer1Timer();
    Settle();
    // Silence is a real level change: the check reopens the device and goes on writing chunks of
    // zeros.
    QCOMPARE(fakes().device.opens, 2);
    const std::vector<audio_sample>& chunk = fakes().device.written.back();
    QVERIFY(std::all_of(chunk.begin(), chunk.end(), [](audio_sample s) { return s == 0; }));

    // The fake device logs its calls, so an unchanged count shows that neither click reached it.
    const std::size_t calls = fakes().device.calls.size();
    form().btnStartClick();
    form().CtcssClick(2);
    QVERIFY(Elapse(fakes(), form().MMTimerDuree)); // the length elapses, its click is refused too
    QVERIFY(form().engine.sweep_running);
    QCOMPARE(fakes().device.calls.size(), calls);

    // One channel switched on is enough for the start button to stop the tone again; the level
    // check need not run first.
    form().chkRight->setChecked(true);
    form().btnStartClick();
    Settle();
    QVERIFY(!form().engine.sweep_running);
}

void LevelsTest::restartedKeyIsRecordedAgain() {
    form().Button7Click();
    Settle();
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("7"));
    // Position 0 differs from the starting 6, so the check restarts the key, and the restart
    // appends a second 7 to the recorded digits.
    form().tkbLeftLevel->setValue(0);
    form().Timer1Timer();
    Settle();
    QCOMPARE(form().EditDTMF->text(), QStringLiteral("77"));
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(form().engine.generator.present_left_amplitude, 1.0);
}

void LevelsTest::correctionFollowsTheBox() {
    form().show();
    form().activateWindow();
    // A widget only gets the keyboard focus in an active window, and this test depends on focus
    // arriving and leaving.
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    SpinEdit* box = form().SpinEditCorrection;
    // Held as a reference, so each comparison below reads the factor as it is at that moment.
    const long double& factor = form().engine.generator.CorrectionFactor;
    QCOMPARE(factor, 1.0L);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    // The factor is 1 + value/1000, so -50 gives 0.95. Where long double is wider than double, the
    // tolerance is tight enough to reject a result rounded to double, which is off by about 4e-17.
    QVERIFY(std::abs(factor - 0.95L) < 1e-18L); // an empty box reads as its minimum, -50

    QTest::keyClicks(box, QStringLiteral("500"));
    // 1 + 500/1000 is exact in binary and needs no tolerance, although 500 lies beyond the box's
    // maximum of 50.
    QCOMPARE(factor, 1.5L); // used as it reads while the box has the focus

    // Leaving the box limits 500 to 50 and rewrites its text, and the factor follows to 1 +
    // 50/1000 = 1.05.
    form().edtF1->setFocus();
    QTRY_VERIFY(form().edtF1->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("50"));
    QVERIFY(std::abs(factor - 1.05L) < 1e-18L);
}

QTEST_MAIN(LevelsTest)
#include "LevelsTest.moc"
