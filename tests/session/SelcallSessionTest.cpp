// A five-tone call played by the session: one transmission of gapless tones, each going on from the phase
// where the one before it ended, ending with its last tone to the frame whatever the tone length, stopped by
// a click, not restarted by a level change.
#include "tests/session/HeardSound.h"
#include "tests/support/SessionDriving.h"

#include "audio/SignalGenerator.h"
#include "tones/LevelToAmplitude.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// The call as one generator renders its tones as single tones, one after the other, the phases kept from
// tone to tone; each tone's frames counted from the call's start.
std::vector<AudioSample> toneByTone(const std::vector<SelcallTone>& tones, int levelDb) {
    const PlaybackLevels levels = levelsAt(levelDb);
    SignalGenerator generator;
    generator.allocate();
    generator.leftAmplitude = levels.leftAmplitude;
    generator.rightAmplitude = levels.rightAmplitude;
    generator.resetPhases();
    std::vector<AudioSample> out;
    std::int64_t ms = 0, done = 0;
    for (const SelcallTone& tone : tones) {
        ms += tone.durationMs;
        const std::int64_t frames = ms * kSampleRate / 1000 - done;
        generator.frequency = tone.frequency;
        generator.prepareOutput(0);
        std::vector<AudioSample> one(static_cast<std::size_t>(frames) * kChannels);
        generator.renderChunk(one.data(), static_cast<std::uint32_t>(frames * kBytesPerFrame));
        out.insert(out.end(), one.begin(), one.end());
        done += frames;
    }
    return out;
}
} // namespace

class SelcallSessionTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }

    void callIsOneGaplessTransmission_data();
    void callIsOneGaplessTransmission();
    void digitsAndStandardsAreChecked();
    void clickStopsTheCall();
    void levelChangeDoesNotResendTheCall();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

void SelcallSessionTest::callIsOneGaplessTransmission_data() {
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("toneLengthMs");
    QTest::addColumn<int>("callFrames");
    QTest::addRow("ZVEI1 12223, length ignored") << "ZVEI1"
                                                 << "12223" << 1000 << int(framesOfMs(350));
    QTest::addRow("ZVEI1 with length 0") << "zvei1"
                                         << "22222" << 0 << int(framesOfMs(350));
    // 33 ms tones: 5 × 1455.3 frames, the call 7276 frames long
    QTest::addRow("EIA 33 ms tones") << "EIA"
                                     << "12345" << 500 << 7276;
    QTest::addRow("CCIR1 one digit") << "CCIR1"
                                     << "7" << 500 << int(framesOfMs(100));
}

void SelcallSessionTest::callIsOneGaplessTransmission() {
    QFETCH(QString, standard);
    QFETCH(QString, digits);
    QFETCH(int, toneLengthMs);
    QFETCH(int, callFrames);
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QVERIFY(session().setSelcallStandard(standard));
    session().setSelcallDigits(digits);
    session().setToneLength(toneLengthMs);
    session().playSelcall();
    QVERIFY(session().onAir());
    const std::vector<AudioSample> sound = play(fakes(), 1500);
    QVERIFY(!session().onAir());
    QVERIFY(!session().busy());
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));

    const std::vector<AudioSample> expected =
        toneByTone(selcallTones(session().selcallStandard(), digits), session().leftLevel());
    QCOMPARE(int(expected.size() / kChannels), callFrames);
    QCOMPARE(difference(framesOf(sound, 0, callFrames), expected), QString());
    QCOMPARE(soundEndFrame(sound), callFrames);
}

void SelcallSessionTest::digitsAndStandardsAreChecked() {
    QSignalSpy changed(&session(), &ToneSession::selcallChanged);
    session().setSelcallDigits(QStringLiteral("12a3 4-5"));
    QCOMPARE(session().selcallDigits(), QStringLiteral("12345"));
    QCOMPARE(changed.count(), 0); // the default call is 12345 already
    session().setSelcallDigits(QStringLiteral("98765432109876543210"));
    QCOMPARE(session().selcallDigits(), QStringLiteral("9876543210987654"));
    QVERIFY(!session().setSelcallStandard(QStringLiteral("ZVEI9")));
    QCOMPARE(session().selcallStandard().name, "ZVEI1");
    QVERIFY(session().setSelcallStandard(QStringLiteral("ccir2")));
    QCOMPARE(session().selcallStandard().name, "CCIR2");
    QCOMPARE(changed.count(), 2);

    session().setSelcallDigits(QString());
    session().playSelcall(); // no digits: nothing to send
    QVERIFY(!session().onAir());
    QCOMPARE(soundingFrames(play(fakes(), 100)), 0);
    QVERIFY(!session().busy());
}

void SelcallSessionTest::clickStopsTheCall() {
    session().playSelcall();
    const std::vector<AudioSample> sound = play(fakes(), 100);
    QVERIFY(session().playing());
    session().toggle();
    QCOMPARE(soundingFrames(play(fakes(), 10)), 0);
    QVERIFY(!session().onAir());
    QVERIFY(!session().busy());
    QCOMPARE(soundEndFrame(sound), framesOfMs(100));
}

// A level change during a call is for the next one: the call on the air goes on as it began, to its end.
void SelcallSessionTest::levelChangeDoesNotResendTheCall() {
    const std::vector<AudioSample> expected =
        toneByTone(selcallTones(session().selcallStandard(), session().selcallDigits()), 6);
    session().playSelcall();
    std::vector<AudioSample> sound = play(fakes(), 100);
    session().setLeftLevel(12);
    session().applyLevels();
    const std::vector<AudioSample> rest = play(fakes(), 400);
    sound.insert(sound.end(), rest.begin(), rest.end());
    QCOMPARE(difference(framesOf(sound, 0, framesOfMs(350)), expected), QString());
    QCOMPARE(soundEndFrame(sound), framesOfMs(350));
    QVERIFY(!session().busy());

    session().playSelcall();
    QCOMPARE(difference(play(fakes(), 350),
                        toneByTone(selcallTones(session().selcallStandard(), session().selcallDigits()), 12)),
             QString());
}

QTEST_GUILESS_MAIN(SelcallSessionTest)
#include "SelcallSessionTest.moc"
