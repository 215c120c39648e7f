// Output level, channel switches and correction, as heard: the coupled levels, the one-second check and the
// restart it makes, and the correction of every frequency.
#include "tests/session/HeardSound.h"
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

class LevelsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void levelsMoveTogether_data();
    void levelsMoveTogether();
    void channelOffSilencesItsSide();
    void secondChangeDoesNotRestartTheCheck();
    void checkRestartsOnlyForRealChanges_data();
    void checkRestartsOnlyForRealChanges();
    void sequenceKeysAfterAChangeTakeTheNewLevel();
    void bothChannelsOffPlaysSilenceThatStartCannotStop();
    void correctionScalesTheFrequency_data();
    void correctionScalesTheFrequency();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

void LevelsTest::levelsMoveTogether_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("left to 0") << false << 0 << 0 << 1.0;
    QTest::newRow("right to 0") << true << 0 << 0 << 1.0;
    QTest::newRow("left to 10") << false << 10 << 10 << 0.316228;
    QTest::newRow("right to 26") << true << 26 << 26 << 0.0501187;
    // Another front end than the window's bars may ask for any number: it is brought into 0..26.
    QTest::newRow("right beyond the range") << true << 40 << 26 << 0.0501187;
    QTest::newRow("left below the range") << false << -3 << 0 << 1.0;
}

// Either bar moves both levels; the next tone sounds at that level on both channels (a full-scale sine at 0
// dB).
void LevelsTest::levelsMoveTogether() {
    QFETCH(bool, right);
    QFETCH(int, position);
    QFETCH(int, level);
    QFETCH(double, amplitude);
    QSignalSpy levels(&session(), &ToneSession::levelsChanged);
    if (right)
        session().setRightLevel(position);
    else
        session().setLeftLevel(position);
    QCOMPARE(levels.count(), 1);
    QCOMPARE(session().leftLevel(), level);
    QCOMPARE(session().rightLevel(), level);
    QVERIFY(session().levelApplyTimer()->isActive());

    session().setToneLength(0);
    session().playBurst();
    const std::vector<AudioSample> sound = play(fakes(), 1000);
    const AudioSample peak = peakOf(sound, 0);
    QCOMPARE(peakOf(sound, 1), peak);
    QVERIFY2(std::abs(peak / 32767.0 / amplitude - 1.0) < 0.002, qPrintable(QString::number(peak)));
}

// A channel switched off is silent and keeps its level for when it is switched on again.
void LevelsTest::channelOffSilencesItsSide() {
    QSignalSpy levels(&session(), &ToneSession::levelsChanged);
    session().setToneLength(0);
    session().setChannels(false, true);
    QCOMPARE(levels.count(), 1);
    QVERIFY(!session().leftOn());
    QVERIFY(session().rightOn());
    QCOMPARE(session().leftLevel(), 6);
    QCOMPARE(session().rightLevel(), 6);
    session().playBurst();
    QCOMPARE(difference(play(fakes(), 100),
                        reference(toneStep(1750.0), levelsAt(6, 6, false, true), framesOfMs(100))),
             QString());

    session().toggle();
    session().setChannels(true, true);
    QCOMPARE(levels.count(), 2);
    QVERIFY(session().leftOn());
    QCOMPARE(session().leftLevel(), 6);
    play(fakes(), 10);
    session().playBurst();
    QCOMPARE(difference(play(fakes(), 100), reference(toneStep(1750.0), levelsAt(6), framesOfMs(100))),
             QString());
}

void LevelsTest::secondChangeDoesNotRestartTheCheck() {
    QVERIFY(!session().levelApplyTimer()->isActive());
    session().setLeftLevel(9);
    QVERIFY(session().levelApplyTimer()->isActive());
    QCOMPARE(session().levelApplyTimer()->interval(), 1000);
    // The countdown runs while events are not served. The timer may run up to 5 % off its interval,
    // so the pause is long enough to tell a running countdown from one started afresh.
    QTest::qSleep(150);
    session().setChannels(true, false);
    session().setRightLevel(12);
    QVERIFY(session().levelApplyTimer()->isActive());
    // Started afresh it would have at least 950 ms left again.
    QVERIFY2(session().levelApplyTimer()->remainingTime() <= 925,
             qPrintable(QString::number(session().levelApplyTimer()->remainingTime())));
}

namespace {
enum Changes { kBarTwice, kBarAndBack, kBoxOffAndOn, kLeftOff, kNoChange };
}

// The check begins the tone anew (from phase 0, at the next frame rendered) only when what is heard would
// change; a key begun anew is not recorded again.
void LevelsTest::checkRestartsOnlyForRealChanges_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("key"); // 0: the burst
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("leftDb");
    QTest::addColumn<bool>("leftOn");
    QTest::newRow("bar moved twice") << int(kBarTwice) << 0 << true << 0 << true;
    QTest::newRow("bar moved and back") << int(kBarAndBack) << 0 << false << 6 << true;
    QTest::newRow("box off and on again") << int(kBoxOffAndOn) << 0 << false << 6 << true;
    QTest::newRow("left channel off") << int(kLeftOff) << 0 << true << 6 << false;
    QTest::newRow("nothing changed") << int(kNoChange) << 0 << false << 6 << true;
    QTest::newRow("a key, bar moved twice") << int(kBarTwice) << 9 << true << 0 << true;
}

void LevelsTest::checkRestartsOnlyForRealChanges() {
    QFETCH(int, changes);
    QFETCH(int, key);
    QFETCH(bool, restart);
    QFETCH(int, leftDb);
    QFETCH(bool, leftOn);
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().setToneLength(0);
    if (key)
        session().playDtmfKey(key);
    else
        session().playBurst();
    std::vector<AudioSample> sound = play(fakes(), 100);
    switch (changes) {
    case kBarTwice:
        session().setLeftLevel(3);
        session().setRightLevel(0);
        break;
    case kBarAndBack:
        session().setLeftLevel(20);
        session().setLeftLevel(6);
        break;
    case kBoxOffAndOn:
        session().setChannels(true, false);
        session().setChannels(true, true);
        break;
    case kLeftOff:
        session().setChannels(false, true);
        break;
    case kNoChange:
        break;
    }
    session().applyLevels();
    QVERIFY(!session().levelApplyTimer()->isActive());
    const std::vector<AudioSample> rest = play(fakes(), 100);
    sound.insert(sound.end(), rest.begin(), rest.end());
    QVERIFY(session().playing());

    const PlaybackStep step = key ? dtmfStep(key) : toneStep(1750.0);
    const PlaybackLevels before = levelsAt(6);
    if (restart) {
        QCOMPARE(difference(framesOf(sound, 0, framesOfMs(100)), reference(step, before, framesOfMs(100))),
                 QString());
        QCOMPARE(difference(rest, reference(step, levelsAt(leftDb, leftDb, leftOn, true), framesOfMs(100))),
                 QString());
    } else {
        QCOMPARE(difference(sound, reference(step, before, framesOfMs(200))), QString());
    }
    QCOMPARE(recorded.count(), key ? 1 : 0);
}

// A level changed while a sequence is between two keys holds for the keys after it.
void LevelsTest::sequenceKeysAfterAChangeTakeTheNewLevel() {
    session().setToneLength(100);
    session().setSpacing(100);
    session().setRecordedKeys(QStringLiteral("12"));
    session().setPresetsShown(false);
    session().playSequence();
    std::vector<AudioSample> sound = play(fakes(), 150);
    QVERIFY(!session().playing());
    session().setLeftLevel(0);
    session().applyLevels();
    const std::vector<AudioSample> rest = play(fakes(), 200);
    sound.insert(sound.end(), rest.begin(), rest.end());
    QCOMPARE(
        difference(framesOf(sound, 0, framesOfMs(100)), reference(dtmfStep(1), levelsAt(6), framesOfMs(100))),
        QString());
    QCOMPARE(difference(framesOf(sound, framesOfMs(200), framesOfMs(100)),
                        reference(dtmfStep(2), levelsAt(0), framesOfMs(100))),
             QString());
}

// With both channels off a playing tone goes silent and neither Start nor another tone's button stops it;
// with a channel on again Start stops it.
void LevelsTest::bothChannelsOffPlaysSilenceThatStartCannotStop() {
    session().setToneLength(0);
    session().playCtcss(1);
    play(fakes(), 100);
    session().setChannels(false, true);
    session().setChannels(false, false);
    session().applyLevels();
    QCOMPARE(soundingFrames(play(fakes(), 100)), 0);
    QVERIFY(session().playing());

    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    session().toggle();
    session().playCtcss(2);
    play(fakes(), 100);
    QVERIFY(session().playing());
    QCOMPARE(starting.count(), 0);

    session().setChannels(false, true);
    session().toggle();
    play(fakes(), 10);
    QVERIFY(!session().busy());
}

// Every frequency is multiplied by 1 + correction / 1000, for any correction the session is given: the
// window passes on what its box reads, also beyond the box's range while the user is still typing.
void LevelsTest::correctionScalesTheFrequency_data() {
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("hz"); // of the free tone of 1000 Hz
    QTest::newRow("none") << 0 << 1000;
    QTest::newRow("-50") << -50 << 950;
    QTest::newRow("50") << 50 << 1050;
    QTest::newRow("500, beyond the box") << 500 << 1500;
}

void LevelsTest::correctionScalesTheFrequency() {
    QFETCH(int, correction);
    QFETCH(int, hz);
    session().setCorrection(correction);
    QCOMPARE(session().correction(), correction);
    session().setToneLength(0);
    session().playFreeTone();
    const std::vector<AudioSample> sound = play(fakes(), 1000);
    // A second of a sine of f Hz changes sign 2f times, give or take one at the ends.
    int signChanges = 0;
    for (std::size_t i = 2 * kChannels; i < sound.size(); i += kChannels)
        if ((sound[i] < 0) != (sound[i - kChannels] < 0)) ++signChanges;
    QVERIFY2(std::abs(signChanges - 2 * hz) <= 1, qPrintable(QString::number(signChanges)));
}

QTEST_GUILESS_MAIN(LevelsTest)
#include "LevelsTest.moc"
