// The one on-air state and what the sound stream reports: on from the press until the last sample of a tone
// or a whole sequence, one signal per change however it ends, and a stream that fails or is lost ending the
// transmission with one message.
#include "tests/session/HeardSound.h"
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class OnAirTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void singleToneEnds_data();
    void singleToneEnds();
    void streamFailureEndsTheTransmission_data();
    void streamFailureEndsTheTransmission();
    void sequenceStaysOnAirBetweenKeys();
    void levelRestartStaysOnAir();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    // The stream goes while nothing plays (quietly); the next open answers `error`.
    void closeStream(StreamError error) {
        fakes().stream.fail(StreamError::Lost);
        fakes().stream.openError = error;
    }
    std::unique_ptr<SessionUnderTest> t_;
};

namespace {
const QString kPlayingLost = QStringLiteral("warning: Error on playing sound card\rno device driver present");
const QString kOpenRefused = QStringLiteral("warning: Error on opening sound card\rdevice already allocated");
} // namespace

// However a single tone ends (Stop, its length, the stream lost, the session shut down), the state goes on
// once at the press and off once at its end; playing follows the sound itself.
void OnAirTest::singleToneEnds_data() {
    QTest::addColumn<QString>("end");
    for (const char* end : {"stop", "length", "stream lost", "shutdown"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

void OnAirTest::singleToneEnds() {
    QFETCH(QString, end);
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setToneLength(end == QLatin1String("length") ? 200 : 0);
    session().playBurst();
    QVERIFY(session().onAir()); // from the press, before a sample has sounded
    QCOMPARE(playing.count(), 0);
    play(fakes(), 100);
    QCOMPARE(changes<bool>(playing), QList<bool>{true});

    if (end == QLatin1String("stop"))
        session().toggle();
    else if (end == QLatin1String("stream lost"))
        fakes().stream.fail(StreamError::Failed);
    else if (end == QLatin1String("shutdown"))
        session().shutdown();
    const std::vector<AudioSample> after = play(fakes(), 200);
    QCOMPARE(soundEndFrame(after), end == QLatin1String("length") ? framesOfMs(100) : 0);
    QVERIFY(!session().onAir());
    QVERIFY(!session().busy());
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));
    QCOMPARE(fakes().messages.shown,
             end == QLatin1String("stream lost") ? QStringList{kPlayingLost} : QStringList{});
}

// A stream that refuses to open, or is lost mid-tone, ends what was to play with one message: nothing
// sounds afterwards, a sequence does not go on key after key, and nothing opens the stream again by itself.
void OnAirTest::streamFailureEndsTheTransmission_data() {
    QTest::addColumn<QString>("keys"); // empty: a single timed tone
    QTest::addColumn<bool>("lost");    // lost after 50 ms of sound, else its open refused
    QTest::addColumn<QString>("message");
    QTest::newRow("tone refused") << QString() << false << kOpenRefused;
    QTest::newRow("sequence refused") << QStringLiteral("123") << false << kOpenRefused;
    QTest::newRow("tone lost") << QString() << true << kPlayingLost;
    QTest::newRow("sequence lost") << QStringLiteral("123") << true << kPlayingLost;
}

void OnAirTest::streamFailureEndsTheTransmission() {
    QFETCH(QString, keys);
    QFETCH(bool, lost);
    QFETCH(QString, message);
    session().setToneLength(200);
    if (!lost) closeStream(StreamError::Busy);
    const int opensBefore = fakes().stream.opens;
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    if (keys.isEmpty()) {
        session().playBurst();
    } else {
        session().setRecordedKeys(keys);
        session().setPresetsShown(false);
        session().playSequence();
    }
    std::vector<AudioSample> sound = play(fakes(), 50);
    QCOMPARE(soundEndFrame(sound), lost ? framesOfMs(50) : 0);
    if (lost) fakes().stream.fail(StreamError::Failed);
    sound = play(fakes(), 2000);
    QCOMPARE(soundingFrames(sound), 0);
    QCOMPARE(fakes().messages.shown, QStringList{message});
    QCOMPARE(fakes().stream.opens - opensBefore, lost ? 0 : 1);
    QVERIFY(!session().onAir());
    QVERIFY(!session().busy());
    QVERIFY(!session().waitingForStream());
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
    QCOMPARE(changes<bool>(playing), lost ? (QList<bool>{true, false}) : QList<bool>{});
    QCOMPARE(changes<bool>(running), keys.isEmpty() ? QList<bool>{} : (QList<bool>{true, false}));
    // The key is recorded when its tone sounds: a refused open records none.
    QCOMPARE(session().recordedKeys(), keys.isEmpty() || !lost ? QString() : QStringLiteral("1"));

    // Nothing is left half open: the next press opens the stream again and plays.
    fakes().stream.openError.reset();
    session().playBurst();
    settle();
    sound = play(fakes(), 50);
    QVERIFY(session().playing());
    QCOMPARE(firstSoundingFrame(sound), 1); // a sine's first sample is 0
    QCOMPARE(fakes().messages.shown.size(), 1);
}

// A sequence keeps the state on from the press to the end of its last key, through the spacings; the
// player counts as running until its last key starts.
void OnAirTest::sequenceStaysOnAirBetweenKeys() {
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    session().setToneLength(100);
    session().setSpacing(50);
    session().setRecordedKeys(QStringLiteral("123"));
    session().setPresetsShown(false);
    int offWhileRunning = 0;
    QObject watch;
    connect(&session(), &ToneSession::onAirChanged, &watch, [&](bool on) {
        if (!on && session().sequenceRunning()) ++offWhileRunning;
    });
    session().playSequence();
    QCOMPARE(changes<bool>(running), QList<bool>{true});
    play(fakes(), 320); // into the last key (300 to 400 ms)
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    QVERIFY(session().onAir());
    play(fakes(), 100); // its end, the spacing after it under way
    QVERIFY(!session().onAir());
    QVERIFY(session().busy());
    play(fakes(), 50);
    QVERIFY(!session().busy());
    QCOMPARE(session().recordedKeys(), QStringLiteral("123"));
    QCOMPARE(offWhileRunning, 0);
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
}

// A level change begins the tone anew at the new level: it stays on the air and playing throughout (a
// transmitter keyed by it is not released); a Stop pressed right after it still stops the tone.
void OnAirTest::levelRestartStaysOnAir() {
    session().setToneLength(0);
    session().playBurst();
    play(fakes(), 100);
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setLeftLevel(12);
    session().applyLevels();
    std::vector<AudioSample> sound = play(fakes(), 100);
    QCOMPARE(difference(sound, reference(toneStep(1750.0), levelsAt(12), framesOfMs(100))), QString());
    QVERIFY(session().onAir());
    QCOMPARE(onAir.count(), 0);
    QCOMPARE(playing.count(), 0);

    session().setLeftLevel(18);
    session().applyLevels();
    session().toggle();
    sound = play(fakes(), 100);
    QCOMPARE(soundingFrames(sound), 0);
    QVERIFY(!session().onAir());
    QCOMPARE(changes<bool>(onAir), QList<bool>{false});
    QCOMPARE(changes<bool>(playing), QList<bool>{false});
}

QTEST_GUILESS_MAIN(OnAirTest)
#include "OnAirTest.moc"
