// A five-tone call played by the session: one transmission of gapless tones, each from phase 0, ending with
// its last tone to the frame whatever the tone length, stopped by a click, not restarted by a level change.
#include "tests/support/SessionDriving.h"

#include "audio/SignalGenerator.h"
#include "tones/LevelToAmplitude.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {
constexpr std::int64_t kStartNs = 1'000'000'000;

// The call as separate tones would sound: each from phase 0 for its frames, counted from the call's start.
std::vector<AudioSample> toneByTone(const std::vector<SelcallTone>& tones, int levelDb) {
    SignalGenerator generator;
    generator.allocate();
    generator.leftAmplitude = generator.rightAmplitude = static_cast<double>(levelToAmplitude(levelDb));
    std::vector<AudioSample> out;
    std::int64_t ms = 0, done = 0;
    for (const SelcallTone& tone : tones) {
        ms += tone.durationMs;
        const std::int64_t frames = ms * kSampleRate / 1000 - done;
        generator.frequency = tone.frequency;
        generator.resetPhases();
        generator.prepareOutput(0);
        std::vector<AudioSample> part(static_cast<std::size_t>(frames * kChannels));
        generator.renderChunk(part.data(), static_cast<std::uint32_t>(frames * kBytesPerFrame));
        out.insert(out.end(), part.begin(), part.end());
        done += frames;
    }
    return out;
}
} // namespace

class SelcallSessionTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        t_ = std::make_unique<SessionUnderTest>();
        fakes().timers.setNow(kStartNs / 1'000'000);
        fakes().device.recordSamples = true;
    }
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
    QTest::addColumn<std::int64_t>("callNs"); // where the stop lands after the start
    QTest::addRow("ZVEI1 12223, length ignored") << "ZVEI1" << "12223" << 1000 << std::int64_t{350'000'000};
    QTest::addRow("ZVEI1 with length 0") << "zvei1" << "22222" << 0 << std::int64_t{350'000'000};
    // 33 ms tones: 5 × 1455.3 frames = 7276 frames, the stop on the frame after the last
    QTest::addRow("EIA 33 ms tones") << "EIA" << "12345" << 500 << std::int64_t{(7276 * 1'000'000'000LL + 44099) / 44100};
    QTest::addRow("CCIR1 one digit") << "CCIR1" << "7" << 500 << std::int64_t{100'000'000};
}

void SelcallSessionTest::callIsOneGaplessTransmission() {
    QFETCH(QString, standard);
    QFETCH(QString, digits);
    QFETCH(int, toneLengthMs);
    QFETCH(std::int64_t, callNs);
    QVERIFY(session().setSelcallStandard(standard));
    session().setSelcallDigits(digits);
    session().setToneLength(toneLengthMs);
    session().playSelcall();
    settle();
    QVERIFY(session().onAir());
    QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    QVERIFY(!session().onAir());
    QCOMPARE(fakes().device.opens, 1);
    QCOMPARE(fakes().device.starts.at(0), kStartNs);
    QCOMPARE(fakes().device.stops.at(0) - fakes().device.starts.at(0), callNs);

    std::vector<AudioSample> played;
    for (const std::vector<AudioSample>& chunk : fakes().device.written) played.insert(played.end(), chunk.begin(), chunk.end());
    const std::vector<AudioSample> expected = toneByTone(selcallTones(session().selcallStandard(), digits), session().leftLevel());
    QVERIFY(played.size() > expected.size());
    QVERIFY(std::equal(expected.begin(), expected.end(), played.begin()));
    // Silence after the last tone, up to the stop.
    QVERIFY(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(expected.size()), played.end(),
                        [](AudioSample s) { return s == 0; }));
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
    settle();
    QCOMPARE(fakes().device.opens, 0);
    QVERIFY(!session().onAir());
}

void SelcallSessionTest::clickStopsTheCall() {
    session().playSelcall();
    settle();
    fakes().timers.setNow((kStartNs + 100'000'000) / 1'000'000);
    session().toggle();
    settle();
    QVERIFY(!session().onAir());
    QVERIFY(!session().toneLengthTimer()->enabled());
    QCOMPARE(fakes().device.stops.at(0), kStartNs + 100'000'000);
}

void SelcallSessionTest::levelChangeDoesNotResendTheCall() {
    session().playSelcall();
    settle();
    session().setLeftLevel(12);
    session().applyLevels();
    settle();
    QCOMPARE(fakes().device.opens, 1);
    QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    QCOMPARE(fakes().device.stops.at(0) - fakes().device.starts.at(0), std::int64_t{350'000'000});
    // The next one is sent at the new level.
    session().playSelcall();
    settle();
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(session().output().generator.leftTableAmplitude, static_cast<double>(levelToAmplitude(12)));
}

QTEST_GUILESS_MAIN(SelcallSessionTest)
#include "SelcallSessionTest.moc"
