// Tone length and spacing as the sound thread plays them: every length and gap exact to the frame, no
// press counting during a spacing, and a level restart that keeps the tone's end where it was due.
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TimingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void timedToneLastsItsFramesThenTheSpacingIgnoresEveryClick_data();
    void timedToneLastsItsFramesThenTheSpacingIgnoresEveryClick();
    void stopByClickGivesNoSpacing();
    void levelRestartKeepsTheEndWhereItWasDue();
    void sequenceKeysAndGapsAreExactWhateverTheBlockSize_data();
    void sequenceKeysAndGapsAreExactWhateverTheBlockSize();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

namespace {
enum Click { kStart, kKey, kTone, kBurst, kCtcss };

// The frame runs of sound and silence in `samples`: +n for n sounding frames, -n for n silent ones.
QList<qint64> runs(const std::vector<AudioSample>& samples) {
    QList<qint64> out;
    for (std::size_t i = 0; i + 1 < samples.size(); i += kChannels) {
        const bool sounding = samples[i] != 0 || samples[i + 1] != 0;
        if (!out.isEmpty() && (out.back() > 0) == sounding) out.back() += sounding ? 1 : -1;
        else out << (sounding ? 1 : -1);
    }
    return out;
}

// As runs(), a silence shorter than 50 frames inside a sound counted as sound (a DTMF pair passes through 0).
QList<qint64> toneRuns(const std::vector<AudioSample>& samples) {
    QList<qint64> out;
    for (qint64 run : runs(samples)) {
        if (!out.isEmpty() && out.back() > 0 && (run > 0 || run > -50)) out.back() += run > 0 ? run : -run;
        else out << run;
    }
    return out;
}
} // namespace

void TimingTest::timedToneLastsItsFramesThenTheSpacingIgnoresEveryClick_data() {
    QTest::addColumn<int>("click");
    QTest::newRow("Start") << int(kStart);
    QTest::newRow("keypad 9") << int(kKey);
    QTest::newRow("TONE") << int(kTone);
    QTest::newRow("1750 Hz") << int(kBurst);
    QTest::newRow("CTCSS 100.0") << int(kCtcss);
}

void TimingTest::timedToneLastsItsFramesThenTheSpacingIgnoresEveryClick() {
    QFETCH(int, click);
    session().setToneLength(500);
    session().setSpacing(1000);
    session().playFreeTone();
    QVERIFY(session().busy());
    // The length is the tone's own: a change while it plays changes nothing for it.
    session().setToneLength(1500);
    std::vector<AudioSample> sound = play(fakes(), 600);
    QVERIFY(!session().playing());
    QVERIFY(!session().onAir()); // the spacing is not on the air
    const QList<qint64> seen = runs(sound);
    QVERIFY(seen.size() >= 2);
    // The first sample of a sine is 0; every other sample of the 22050 sounds.
    QCOMPARE(seen.at(0), -1);
    QCOMPARE(seen.at(1), 22050 - 1);

    switch (click) {
    case kStart: session().toggle(); break;
    case kKey: session().playDtmfKey(11); break;
    case kTone: session().playFreeTone(); break;
    case kBurst: session().playBurst(); break;
    case kCtcss: session().playCtcss(13); break;
    }
    sound = play(fakes(), 950);
    QCOMPARE(soundingFrames(sound), 0); // nothing started, nothing is queued for later
    QVERIFY(!session().busy());
    // After the spacing, Start plays again.
    session().toggle();
    sound = play(fakes(), 100);
    QVERIFY(session().playing());
    QVERIFY(soundingFrames(sound) > 4000);
}

void TimingTest::stopByClickGivesNoSpacing() {
    session().setToneLength(500);
    session().setSpacing(1000);
    session().playBurst();
    play(fakes(), 200);
    QVERIFY(session().playing());
    session().toggle();
    std::vector<AudioSample> sound = play(fakes(), 10);
    QCOMPARE(soundingFrames(sound), 0); // stopped at the next frame rendered
    QVERIFY(!session().busy());
    session().toggle(); // no spacing follows: this starts at once
    sound = play(fakes(), 10);
    QVERIFY(session().playing());
    QVERIFY(soundingFrames(sound) > 400);
}

void TimingTest::levelRestartKeepsTheEndWhereItWasDue() {
    session().setToneLength(500);
    session().playFreeTone();
    std::vector<AudioSample> sound = play(fakes(), 200);
    const AudioSample quietPeak = *std::max_element(sound.begin(), sound.end());
    session().setLeftLevel(0);
    session().applyLevels();
    const std::vector<AudioSample> rest = play(fakes(), 400);
    sound.insert(sound.end(), rest.begin(), rest.end());
    QVERIFY(*std::max_element(rest.begin(), rest.end()) > quietPeak); // louder
    // Still 22050 frames from the first: the restart begins at phase 0 (one silent sample), nothing more.
    QCOMPARE(soundingFrames(sound), 22050 - 2);
    QCOMPARE(runs(sound).back(), -(600 * 441 / 10 - 22050));
}

void TimingTest::sequenceKeysAndGapsAreExactWhateverTheBlockSize_data() {
    QTest::addColumn<int>("blockMs");
    QTest::newRow("1 ms blocks") << 1;
    QTest::newRow("10 ms blocks") << 10;
    QTest::newRow("250 ms blocks") << 250;
}

void TimingTest::sequenceKeysAndGapsAreExactWhateverTheBlockSize() {
    QFETCH(int, blockMs);
    session().setToneLength(100);
    session().setSpacing(50);
    session().setRecordedKeys(QStringLiteral("123"));
    session().setPresetsShown(false);
    session().playSequence();
    QVERIFY(session().sequenceRunning());
    const std::vector<AudioSample> sound = play(fakes(), 1000, blockMs);
    QVERIFY(!session().sequenceRunning());
    QVERIFY(!session().busy());
    QCOMPARE(session().recordedKeys(), QStringLiteral("123"));
    // Each key is 4410 frames (the pair's first sample is 0), each gap 2205, and the sequence starts in the
    // first block rendered.
    const QList<qint64> seen = toneRuns(sound);
    QVERIFY(seen.size() >= 7);
    QCOMPARE(seen.mid(0, 6), (QList<qint64>{-1, 4409, -2206, 4409, -2206, 4409}));
}

QTEST_GUILESS_MAIN(TimingTest)
#include "TimingTest.moc"
