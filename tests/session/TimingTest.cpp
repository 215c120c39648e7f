// Tone length and spacing, with the millisecond timers elapsing when the test says.
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TimingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void spacingIgnoresEveryClick_data();
    void spacingIgnoresEveryClick();
    void stopByClickGivesNoSpacing_data();
    void stopByClickGivesNoSpacing();
    void levelRestartKeepsTheLengthRunning();
    void stopDuringALevelRestartEndsTheTone_data();
    void stopDuringALevelRestartEndsTheTone();
    void lengthDuringALevelRestartLetsTheSequenceGoOn();
    void failedOpenIsNotRetried();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    bool isPlaying() { return session().output().playing; }
    std::unique_ptr<SessionUnderTest> t_;
};

namespace {
enum Click { kStart, kKey, kTone, kBurst, kCtcss };
}

void TimingTest::spacingIgnoresEveryClick_data() {
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("typeTone");
    QTest::addColumn<int>("keyIndex");
    QTest::addColumn<double>("frequency"); // what Start plays once the spacing is over
    QTest::newRow("Start") << int(kStart) << 0 << 0 << 1000.0;
    QTest::newRow("keypad 9") << int(kKey) << 0 << 11 << 852.0;
    QTest::newRow("TONE") << int(kTone) << 0 << 0 << 1000.0;
    QTest::newRow("1750 Hz") << int(kBurst) << 1750 << 0 << 1750.0;
    QTest::newRow("CTCSS 100.0") << int(kCtcss) << 13 << 0 << 100.0;
}

void TimingTest::spacingIgnoresEveryClick() {
    QFETCH(int, click);
    QFETCH(int, typeTone);
    QFETCH(int, keyIndex);
    QFETCH(double, frequency);
    session().setToneLength(500);
    session().setSpacing(0);
    session().playFreeTone();
    settle();
    QVERIFY(isPlaying());
    // The spacing is read when the length elapses, not when the tone starts.
    session().setSpacing(1000);
    session().setToneLength(1500);

    QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    QVERIFY(!isPlaying());
    QVERIFY(session().output().deviceIdle);
    QVERIFY(!session().toneLengthTimer()->enabled());
    QVERIFY(session().spacingTimer()->enabled());
    QCOMPARE(session().spacingTimer()->interval(), 1000);
    QCOMPARE(pendingDelay(fakes(), session().spacingTimer()), 1000);

    switch (click) {
    case kStart:
        session().toggle();
        break;
    case kKey:
        session().playDtmfKey(11);
        break;
    case kTone:
        session().playFreeTone();
        break;
    case kBurst:
        session().playBurst();
        break;
    case kCtcss:
        session().playCtcss(13);
        break;
    }
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(session().singleTone().toneType(), typeTone);
    QCOMPARE(session().selection().dtmfKeyIndex(), keyIndex);

    QVERIFY(elapse(fakes(), session().spacingTimer()));
    QVERIFY(!session().spacingTimer()->enabled());
    QVERIFY(!isPlaying()); // the click was not kept for later
    QCOMPARE(fakes().device.opens, 1);

    session().toggle();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.frequency, frequency);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), 1500);
}

void TimingTest::stopByClickGivesNoSpacing_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("timed tone stopped early") << 500;
    QTest::newRow("continuous tone") << 0;
}

void TimingTest::stopByClickGivesNoSpacing() {
    QFETCH(int, length);
    session().setToneLength(length);
    session().setSpacing(1000);
    session().playCtcss(40);
    settle();
    const std::uint32_t lengthEvent = session().toneLengthTimer()->eventId();
    session().toggle();
    settle();
    QVERIFY(!isPlaying());
    QVERIFY(!session().toneLengthTimer()->enabled());
    QVERIFY(!session().spacingTimer()->enabled());
    QVERIFY(fakes().timers.pending().empty());
    QVERIFY(!fakes().timers.fire(lengthEvent)); // the length event is gone, not merely ignored

    session().playCtcss(41);
    settle();
    QVERIFY(isPlaying());
}

void TimingTest::levelRestartKeepsTheLengthRunning() {
    session().setToneLength(800);
    session().playDtmfKey(14);
    settle();
    const std::uint32_t lengthEvent = session().toneLengthTimer()->eventId();
    const int armings = fakes().timers.setEventCalls();
    session().setRightLevel(2);
    session().applyLevels();
    settle();
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(fakes().timers.setEventCalls(), armings);
    QCOMPARE(session().toneLengthTimer()->eventId(), lengthEvent);

    QVERIFY(elapse(fakes(), session().toneLengthTimer())); // the first start's length ends the restarted tone
    QVERIFY(!isPlaying());
}

namespace {
// What asks the tone to end while a level change restarts it, and when.
enum Stopper { kLengthElapses, kStopPressed, kSessionEnds };
enum When {
    kBeforeLevelCheck, // before the level check starts the restart
    kBeforeClose,      // in the restart's stop wait, before the device reports its close
    kAfterClose,       // in the restart's stop wait, once the device has reported its close
    kAfterReopen,      // once the restart has opened the device again
};
} // namespace

void TimingTest::stopDuringALevelRestartEndsTheTone_data() {
    QTest::addColumn<int>("stopper");
    QTest::addColumn<int>("when");
    QTest::addColumn<int>("length");    // the tone length the tone started with; 0: continuous
    QTest::addColumn<int>("lengthNow"); // the tone length set from then on
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("opens");   // devices opened, the first start included
    QTest::addColumn<bool>("spaced"); // the spacing runs afterwards
    // clang-format off
    QTest::newRow("length, before the level check")           << int(kLengthElapses) << int(kBeforeLevelCheck)  << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, before the close")                 << int(kLengthElapses) << int(kBeforeClose)       << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, before the close, no spacing")     << int(kLengthElapses) << int(kBeforeClose)       << 500 << 500 << 0   << 1 << false;
    QTest::newRow("length, before the close, length changed") << int(kLengthElapses) << int(kBeforeClose)       << 500 << 800 << 0   << 1 << false;
    QTest::newRow("length, after the close")                  << int(kLengthElapses) << int(kAfterClose)        << 500 << 500 << 200 << 1 << true;
    QTest::newRow("length, after the reopen")                 << int(kLengthElapses) << int(kAfterReopen)       << 500 << 500 << 200 << 2 << true;
    QTest::newRow("Stop, before the close")                   << int(kStopPressed)   << int(kBeforeClose)       << 500 << 500 << 200 << 1 << false;
    QTest::newRow("Stop, before the close, continuous tone")  << int(kStopPressed)   << int(kBeforeClose)       << 0   << 300 << 200 << 1 << false;
    QTest::newRow("Stop, after the close, continuous tone")   << int(kStopPressed)   << int(kAfterClose)        << 0   << 300 << 200 << 1 << false;
    QTest::newRow("session ends, after the close")            << int(kSessionEnds)   << int(kAfterClose)        << 500 << 500 << 200 << 1 << false;
    // clang-format on
}

// Whatever order the restart's stop wait and a stop come in, a tone asked to end ends: the restart
// does not open the device again behind the stop, and a timed tone ends when it was due to.
void TimingTest::stopDuringALevelRestartEndsTheTone() {
    QFETCH(int, stopper);
    QFETCH(int, when);
    QFETCH(int, length);
    QFETCH(int, lengthNow);
    QFETCH(int, spacing);
    QFETCH(int, opens);
    QFETCH(bool, spaced);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setToneLength(length);
    session().setSpacing(spacing);
    session().playCtcss(20);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), length > 0 ? length : -1);
    session().setToneLength(lengthNow);

    bool stopped = false;
    bool inStopWait = false;
    auto stop = [&] {
        inStopWait = session().output().stopping();
        switch (stopper) {
        case kLengthElapses:
            stopped = elapse(fakes(), session().toneLengthTimer());
            break;
        case kStopPressed:
            session().toggle();
            stopped = true;
            break;
        case kSessionEnds:
            // The desktop session's end, cancelled afterwards: the window shuts the session down to
            // save its settings, then lets it go on.
            session().shutdown();
            session().resume();
            stopped = true;
            break;
        }
    };
    if (when == kBeforeLevelCheck) stop();
    if (when == kBeforeClose) fakes().device.beforeClose = stop;
    if (when == kAfterClose) fakes().device.afterClose = stop;
    session().setLeftLevel(15);
    session().applyLevels();
    settle();
    if (when == kAfterReopen) {
        QVERIFY(isPlaying());
        stop();
    }
    QVERIFY(stopped);
    QCOMPARE(inStopWait, when == kBeforeClose || when == kAfterClose);

    QCOMPARE(fakes().device.opens, opens);
    QVERIFY(!isPlaying());
    QVERIFY(session().output().deviceIdle);
    QVERIFY(!fakes().device.isOpen);
    // Every device opened was reported open and then closed, the last one included.
    QList<bool> openedAndClosed;
    for (int i = 0; i < opens; ++i) openedAndClosed << true << false;
    QCOMPARE(changes<bool>(playing), openedAndClosed);
    QVERIFY(!session().toneLengthTimer()->enabled());
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), -1);
    QCOMPARE(session().spacingTimer()->enabled(), spaced);
    QCOMPARE(pendingDelay(fakes(), session().spacingTimer()), spaced ? spacing : -1);
    QCOMPARE(int(fakes().timers.pending().size()), spaced ? 1 : 0);

    // Nothing is left over: after the spacing Start plays again, for the length set last.
    if (spaced) QVERIFY(elapse(fakes(), session().spacingTimer()));
    session().toggle();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(fakes().device.opens, opens + 1);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), lengthNow);
}

// A level change restarts the sequence's key and the key's length elapses inside the restart's wait:
// the key ends there and the sequence goes on with its next key after the spacing.
void TimingTest::lengthDuringALevelRestartLetsTheSequenceGoOn() {
    session().setToneLength(300);
    session().setSpacing(100);
    session().setRecordedKeys(QStringLiteral("12"));
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    Autopilot pilot(session(), fakes());
    bool restarted = false;
    bool lengthElapsed = false;
    pilot.script = [&] {
        if (restarted || !isPlaying()) return;
        restarted = true;
        fakes().device.beforeClose = [&] { lengthElapsed = elapse(fakes(), session().toneLengthTimer()); };
        session().setRightLevel(20);
        session().applyLevels();
    };
    session().playSequence();
    QVERIFY(restarted);
    QVERIFY(lengthElapsed);
    QVERIFY(!pilot.gaveUp);
    // Key 1's length was let elapse inside the wait, so the autopilot let only the spacing elapse.
    QCOMPARE(pilot.elapsed, (QStringList{"100@1"}));
    QCOMPARE(fakes().device.opens, 2);
    // The keys go into the emptied recorder again as they play, key 1 once: the restart never reopened.
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
    QCOMPARE(changes<QString>(recorded), (QStringList{QString(), "1", "12"}));
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.secondFrequency, 1336.0);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), 300);
}

// A busy device is reported once and nothing is timed: the tone does not start by itself later (it used to
// start when the length elapsed, and then play on with no length at all).
void TimingTest::failedOpenIsNotRetried() {
    session().setToneLength(500);
    session().setSpacing(1000);
    fakes().device.openResult = 4;
    session().playBurst();
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(fakes().messages.shown.size(), 1);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), -1);
    QCOMPARE(pendingDelay(fakes(), session().spacingTimer()), -1);

    // The next click starts it, timed as usual.
    fakes().device.openResult = 0;
    session().toggle();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.frequency, 1750.0);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), 500);
}

QTEST_GUILESS_MAIN(TimingTest)
#include "TimingTest.moc"
