// CW identification sent by the session: Send plays the text at its speed and pitch as one transmission and
// counts it as sent once it has ended whole; Send again stops it, and then it does not count. Its text keeps
// only what CW can send.
#include "tests/session/HeardSound.h"
#include "tests/support/SessionDriving.h"

#include "tones/MorseCode.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

class IdentificationTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        t_ = std::make_unique<SessionUnderTest>();
        session().setCwWpm(50); // a dot of 24 ms
        session().setCwAutoMinutes(1);
    }
    void cleanup() { t_.reset(); }

    void sendPlaysTheTextAndCountsIt();
    void sendAgainStopsItUncounted();
    void textKeepsWhatCwCanSend_data();
    void textKeepsWhatCwCanSend();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

// "E T": a dot, a word's gap of 7 dots, a dash of 3, from the first frame, at the pitch set.
void IdentificationTest::sendPlaysTheTextAndCountsIt() {
    QSignalSpy identifying(&session(), &ToneSession::identifyingChanged);
    session().setCwText(QStringLiteral("E T"));
    session().setCwPitch(1000);
    QVERIFY(session().identificationDue());
    session().playCw();
    QVERIFY(session().identifying());
    const std::vector<AudioSample> sound = play(fakes(), 400);
    QVERIFY(!session().onAir());
    QCOMPARE(changes<bool>(identifying), (QList<bool>{true, false}));
    QVERIFY(session().lastIdentificationNs().has_value());
    QVERIFY(!session().identificationDue());

    const auto frame = [](int dots) { return morseFrame(dots, 50, kSampleRate); };
    const auto soundsIn = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t f = from; f < to; ++f)
            if (soundsAt(sound, static_cast<std::size_t>(f))) return true;
        return false;
    };
    const std::int64_t ms = kSampleRate / 1000;
    QCOMPARE(firstSoundingFrame(sound), 2); // from frame 0: the rise's first two frames round to 0
    // Each element sounds to within the last millisecond of its length and not a frame beyond it.
    QVERIFY(soundsIn(frame(1) - ms, frame(1)));
    QVERIFY(!soundsIn(frame(1), frame(8)));
    QVERIFY(soundsIn(frame(8), frame(8) + ms));
    QVERIFY(soundsIn(frame(11) - ms, frame(11)));
    QVERIFY(soundEndFrame(sound) <= frame(11));
    // 1000 Hz: 24 ms of dot hold 24 periods, 48 passes through zero going one way or the other.
    int crossings = 0;
    for (std::int64_t f = 1; f < frame(1); ++f)
        if ((sound[static_cast<std::size_t>(f - 1) * kChannels] < 0) != (sound[static_cast<std::size_t>(f) * kChannels] < 0))
            ++crossings;
    QVERIFY2(crossings >= 46 && crossings <= 49, qPrintable(QString::number(crossings)));
}

void IdentificationTest::sendAgainStopsItUncounted() {
    session().setCwText(QStringLiteral("TTTT"));
    session().playCw();
    play(fakes(), 100);
    QVERIFY(session().identifying());
    session().playCw();
    play(fakes(), 100);
    QVERIFY(!session().onAir());
    QVERIFY(!session().identifying());
    QVERIFY(!session().lastIdentificationNs().has_value());
    QVERIFY(session().identificationDue());
    // A Stop does not bring it back by itself.
    const std::vector<AudioSample> after = play(fakes(), 500);
    QCOMPARE(firstSoundingFrame(after), -1);
}

void IdentificationTest::textKeepsWhatCwCanSend_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("lower case") << "de f4xyz/p" << "DE F4XYZ/P";
    QTest::newRow("what CW cannot send") << "CQ! DE é F4XYZ:" << "CQ DE  F4XYZ";
    QTest::newRow("punctuation it can") << "? . , =" << "? . , =";
    QTest::newRow("at most 80") << QString(100, u'E') << QString(kMaxCwTextLength, u'E');
    QTest::newRow("empty: no identification") << "" << "";
}

void IdentificationTest::textKeepsWhatCwCanSend() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    session().setCwText(QStringLiteral("X"));
    session().setCwText(typed);
    QCOMPARE(session().cwText(), kept);
    QCOMPARE(session().identificationDue(), !kept.trimmed().isEmpty());
}

QTEST_GUILESS_MAIN(IdentificationTest)
#include "IdentificationTest.moc"
