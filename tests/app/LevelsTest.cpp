// Output level, channel switches and correction through the window: the coupled bars, the labels,
// the one-second check and the restart it makes, and the correction factor.
#include "ToneDriving.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Works the level sliders, channel boxes and correction box of the real window and checks what
// reaches the signal generator and the fake audio device. A level change sets the generator's
// amplitudes at once and starts a countdown, while a playing tone gets new tables and a reopened
// device only when applyLevels() finds a real difference. Most tests that need this step call
// applyLevels() themselves instead of waiting a second, then settle() before they look at the
// device. The correction factor takes no such detour and follows the box directly.
class LevelsTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test and each data row, so every case starts from a new window with its
    // default levels.
    void init() { t_ = std::make_unique<WindowUnderTest>(); }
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
    // Valid only between init() and cleanup(), while t_ holds a window.
    MainWindow& form() { return *t_->form; }
    FakeServices& fakes() { return *t_->fakes; }
    std::unique_ptr<WindowUnderTest> t_;
};

// A position is an attenuation in decibels, and the amplitude is 10^(-position/20): 10 gives
// 10^-0.5 = 0.316228, and 26 gives 10^-1.3 = 0.0501187.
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
    (right ? controlsOf(form()).rightLevelSlider : controlsOf(form()).leftLevelSlider)->setValue(position);
    const SignalGenerator& g = form().session().output().generator;
    for (QSlider* bar : {controlsOf(form()).leftLevelSlider, controlsOf(form()).rightLevelSlider})
        QCOMPARE(bar->value(), std::min(position, 26));
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), label);
    QCOMPARE(controlsOf(form()).rightLevelLabel->text(), label);
    // The tolerance covers the rounding of the expected values in the table.
    QVERIFY2(std::abs(g.leftAmplitude - amplitude) < 1e-6, qPrintable(QString::number(g.leftAmplitude)));
    QCOMPARE(g.rightAmplitude, g.leftAmplitude);
    // Full level must be exactly 1, not merely within the tolerance.
    if (position == 0) QVERIFY(g.leftAmplitude == 1.0);
    QVERIFY(form().session().levelApplyTimer()->isActive());
}

void LevelsTest::channelOffShowsOff() {
    controlsOf(form()).leftChannelCheck->setChecked(false);
    const SignalGenerator& g = form().session().output().generator;
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), QStringLiteral("Off"));
    // Bars start at 6, so the channel left on has 10^(-6/20) = 0.501187. Switching one channel off
    // leaves the other's level alone.
    QCOMPARE(controlsOf(form()).rightLevelLabel->text(), QStringLiteral("-6"));
    QCOMPARE(g.leftAmplitude, 0.0);
    QVERIFY(std::abs(g.rightAmplitude - 0.501187) < 1e-6);
    controlsOf(form()).leftChannelCheck->setChecked(true);
    QCOMPARE(controlsOf(form()).leftLevelLabel->text(), QStringLiteral("-6"));
    QCOMPARE(g.leftAmplitude, g.rightAmplitude);
}

void LevelsTest::secondChangeDoesNotRestartTheCheck() {
    QVERIFY(!form().session().levelApplyTimer()->isActive());
    controlsOf(form()).leftLevelSlider->setValue(9);
    QVERIFY(form().session().levelApplyTimer()->isActive());
    QCOMPARE(form().session().levelApplyTimer()->interval(), 1000);
    // The countdown runs while events are not served. The timer may run up to 5 % off its interval,
    // so the pause is long enough to tell a running countdown from one started afresh.
    QTest::qSleep(150);
    controlsOf(form()).rightChannelCheck->setChecked(false);
    controlsOf(form()).rightLevelSlider->setValue(12);
    // A countdown that kept running has at most 1000 - 150 + 50 = 900 ms left, and one started
    // afresh at least 950, so the limit of 925 below separates the two.
    QVERIFY(form().session().levelApplyTimer()->isActive());
    // Started afresh it would have at least 950 ms left again.
    QVERIFY2(form().session().levelApplyTimer()->remainingTime() <= 925,
             qPrintable(QString::number(form().session().levelApplyTimer()->remainingTime())));
}

namespace {
enum Changes { kBarTwice, kBarAndBack, kBoxOffAndOn, kLeftOff, kNoChange };
}

// What counts is the net difference when the levels are applied, not the number of changes made in
// between.
void LevelsTest::checkRestartsOnlyForRealChanges_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("restarts");
    QTest::newRow("bar moved twice") << int(kBarTwice) << 1;
    QTest::newRow("bar moved and back") << int(kBarAndBack) << 0;
    QTest::newRow("box off and on again") << int(kBoxOffAndOn) << 0;
    QTest::newRow("left channel off") << int(kLeftOff) << 1;
    QTest::newRow("nothing changed") << int(kNoChange) << 0;
}

void LevelsTest::checkRestartsOnlyForRealChanges() {
    QFETCH(int, changes);
    QFETCH(int, restarts);
    // Switched on before the tone starts so that the left-off case can examine the samples
    // written.
    fakes().device.recordSamples = true;
    controlsOf(form()).toneLengthEdit->setValue(0);
    form().playBurst();
    settle();
    switch (changes) {
    case kBarTwice:
        // The bars are coupled, so the two moves take both from 6 to 3 and then to 0, yet only one
        // restart may follow.
        controlsOf(form()).leftLevelSlider->setValue(3);
        controlsOf(form()).rightLevelSlider->setValue(0);
        break;
    case kBarAndBack:
        controlsOf(form()).leftLevelSlider->setValue(20);
        // Back at the starting position of 6, so the tables in use already fit.
        controlsOf(form()).leftLevelSlider->setValue(6);
        break;
    case kBoxOffAndOn:
        controlsOf(form()).rightChannelCheck->setChecked(false);
        controlsOf(form()).rightChannelCheck->setChecked(true);
        break;
    case kLeftOff:
        controlsOf(form()).leftChannelCheck->setChecked(false);
        break;
    case kNoChange:
        break;
    }
    form().session().applyLevels();
    settle();
    QVERIFY(!form().session().levelApplyTimer()->isActive());
    // The first open is the burst's own, and a restart adds one more.
    QCOMPARE(fakes().device.opens, 1 + restarts);
    QVERIFY(form().session().output().playing);
    QCOMPARE(form().session().output().generator.frequency, 1750.0);
    // The tables in use carry the current levels.
    const SignalGenerator& g = form().session().output().generator;
    // Holds without a restart too: where the levels returned to their old values, the old tables
    // still match.
    QCOMPARE(g.leftTableAmplitude, g.leftAmplitude);
    QCOMPARE(g.rightTableAmplitude, g.rightAmplitude);
    if (changes == kLeftOff) {
        // Silence on the left, the tone on the right, still two channels.
        const std::vector<AudioSample>& chunk = fakes().device.written.back();
        bool leftSilent = true, rightSounds = false;
        // Samples are interleaved, left at even indexes and right at odd ones.
        for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
            leftSilent = leftSilent && chunk[i] == 0;
            // One nonzero sample is enough, since a sine also passes through zero while it sounds.
            rightSounds = rightSounds || chunk[i + 1] != 0;
        }
        QVERIFY(leftSilent);
        QVERIFY(rightSounds);
    }
}

void LevelsTest::bothChannelsOffPlaysSilenceThatStartCannotStop() {
    fakes().device.recordSamples = true;
    form().playCtcss(1); // with the tone length of 500 ms
    settle();
    controlsOf(form()).leftChannelCheck->setChecked(false);
    controlsOf(form()).rightChannelCheck->setChecked(false);
    form().session().applyLevels();
    settle();
    // Switching both channels off still reopens the device, which then plays silence instead of
    // stopping.
    QCOMPARE(fakes().device.opens, 2);
    const std::vector<AudioSample>& chunk = fakes().device.written.back();
    QVERIFY(std::all_of(chunk.begin(), chunk.end(), [](AudioSample s) { return s == 0; }));

    // Neither the toggle, nor another tone button, nor the elapsed length may cause a device call
    // while both channels are off, so the count has to stay the same.
    const std::size_t calls = fakes().device.calls.size();
    form().toggle();
    form().playCtcss(2);
    QVERIFY(elapse(fakes(), form().session().toneLengthTimer())); // the length elapses, its click is refused too
    QVERIFY(form().session().output().playing);
    QCOMPARE(fakes().device.calls.size(), calls);

    // One channel is enough to make stopping possible again, even before the levels are applied.
    controlsOf(form()).rightChannelCheck->setChecked(true);
    form().toggle();
    settle();
    QVERIFY(!form().session().output().playing);
}

void LevelsTest::restartedKeyIsRecordedAgain() {
    form().playDtmfKey(9);
    settle();
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("7"));
    controlsOf(form()).leftLevelSlider->setValue(0);
    form().session().applyLevels();
    settle();
    // The restart goes through the same recording as a key press, so one press and one level
    // change leave two digits.
    QCOMPARE(controlsOf(form()).recorderEdit->text(), QStringLiteral("77"));
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(form().session().output().generator.leftTableAmplitude, 1.0);
}

void LevelsTest::correctionFollowsTheBox() {
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    SpinEdit* box = controlsOf(form()).correctionEdit;
    // A reference to the live value, so each check below reads the factor as it is at that moment.
    const long double& factor = form().session().output().generator.correctionFactor;
    QCOMPARE(factor, 1.0L);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    // The factor is 1 + value/1000, so -50 gives 0.95. A tolerance is needed because 0.95 has no
    // exact binary form, whereas 1.5 below has one and is compared exactly.
    QVERIFY(std::abs(factor - 0.95L) < 1e-18L); // an empty box reads as its minimum, -50

    QTest::keyClicks(box, QStringLiteral("500"));
    // 500 lies beyond the box's maximum of 50 but is not limited during typing: 1 + 500/1000 =
    // 1.5.
    QCOMPARE(factor, 1.5L); // used as it reads while the box has the focus

    // Losing the focus is what limits the entry: 500 becomes 50, and the factor drops to 1.05.
    controlsOf(form()).freeToneEdit->setFocus();
    QTRY_VERIFY(controlsOf(form()).freeToneEdit->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("50"));
    QVERIFY(std::abs(factor - 1.05L) < 1e-18L);
}

QTEST_MAIN(LevelsTest)
#include "LevelsTest.moc"
