// Output level, channel switches and correction: the coupled levels, the one-second check and the
// restart it makes, and the correction factor.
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
    void bothChannelsOffPlaysSilenceThatStartCannotStop();
    void restartedKeyIsRecordedAgain();
    void correctionSetsTheFactor();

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
    const SignalGenerator& g = session().output().generator;
    QCOMPARE(levels.count(), 1);
    QCOMPARE(session().leftLevel(), level);
    QCOMPARE(session().rightLevel(), level);
    QVERIFY2(std::abs(g.leftAmplitude - amplitude) < 1e-6, qPrintable(QString::number(g.leftAmplitude)));
    QCOMPARE(g.rightAmplitude, g.leftAmplitude);
    if (level == 0) QVERIFY(g.leftAmplitude == 1.0);
    QVERIFY(session().levelApplyTimer()->isActive());
}

// A channel switched off is silent and keeps its level for when it is switched on again.
void LevelsTest::channelOffSilencesItsSide() {
    QSignalSpy levels(&session(), &ToneSession::levelsChanged);
    session().setChannels(false, true);
    const SignalGenerator& g = session().output().generator;
    QCOMPARE(levels.count(), 1);
    QVERIFY(!session().leftOn());
    QVERIFY(session().rightOn());
    QCOMPARE(session().leftLevel(), 6);
    QCOMPARE(session().rightLevel(), 6);
    QCOMPARE(g.leftAmplitude, 0.0);
    QVERIFY(std::abs(g.rightAmplitude - 0.501187) < 1e-6);
    session().setChannels(true, true);
    QCOMPARE(levels.count(), 2);
    QVERIFY(session().leftOn());
    QCOMPARE(session().leftLevel(), 6);
    QCOMPARE(g.leftAmplitude, g.rightAmplitude);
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
    fakes().device.recordSamples = true;
    session().setToneLength(0);
    session().playBurst();
    settle();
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
    settle();
    QVERIFY(!session().levelApplyTimer()->isActive());
    QCOMPARE(fakes().device.opens, 1 + restarts);
    QVERIFY(session().output().playing);
    QCOMPARE(session().output().generator.frequency, 1750.0);
    // The tables in use carry the current levels.
    const SignalGenerator& g = session().output().generator;
    QCOMPARE(g.leftTableAmplitude, g.leftAmplitude);
    QCOMPARE(g.rightTableAmplitude, g.rightAmplitude);
    if (changes == kLeftOff) {
        // Silence on the left, the tone on the right, still two channels.
        const std::vector<AudioSample>& chunk = fakes().device.written.back();
        bool leftSilent = true, rightSounds = false;
        for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
            leftSilent = leftSilent && chunk[i] == 0;
            rightSounds = rightSounds || chunk[i + 1] != 0;
        }
        QVERIFY(leftSilent);
        QVERIFY(rightSounds);
    }
}

void LevelsTest::bothChannelsOffPlaysSilenceThatStartCannotStop() {
    fakes().device.recordSamples = true;
    session().playCtcss(1); // with the tone length of 500 ms
    settle();
    session().setChannels(false, true);
    session().setChannels(false, false);
    session().applyLevels();
    settle();
    QCOMPARE(fakes().device.opens, 2);
    const std::vector<AudioSample>& chunk = fakes().device.written.back();
    QVERIFY(std::all_of(chunk.begin(), chunk.end(), [](AudioSample s) { return s == 0; }));

    const std::size_t calls = fakes().device.calls.size();
    session().toggle();
    session().playCtcss(2);
    QVERIFY(elapse(fakes(), session().toneLengthTimer())); // the length elapses, its click is refused too
    QVERIFY(session().output().playing);
    QCOMPARE(fakes().device.calls.size(), calls);

    session().setChannels(false, true);
    session().toggle();
    settle();
    QVERIFY(!session().output().playing);
}

void LevelsTest::restartedKeyIsRecordedAgain() {
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().playDtmfKey(9);
    settle();
    QCOMPARE(changes<QString>(recorded), QStringList{QStringLiteral("7")});
    session().setLeftLevel(0);
    session().applyLevels();
    settle();
    QCOMPARE(changes<QString>(recorded), (QStringList{"7", "77"}));
    QCOMPARE(session().recordedKeys(), QStringLiteral("77"));
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(session().output().generator.leftTableAmplitude, 1.0);
}

// The factor is 1 + correction / 1000, for any correction it is given: the window passes on what its
// box reads, also beyond the box's range while the user is still typing.
void LevelsTest::correctionSetsTheFactor() {
    const long double& factor = session().output().generator.correctionFactor;
    QCOMPARE(session().correction(), 0);
    QCOMPARE(factor, 1.0L);

    session().setCorrection(-50);
    QCOMPARE(session().correction(), -50);
    QVERIFY(std::abs(factor - 0.95L) < 1e-18L);

    session().setCorrection(500);
    QCOMPARE(factor, 1.5L);

    session().setCorrection(50);
    QCOMPARE(session().correction(), 50);
    QVERIFY(std::abs(factor - 1.05L) < 1e-18L);
}

QTEST_GUILESS_MAIN(LevelsTest)
#include "LevelsTest.moc"
