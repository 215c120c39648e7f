// The tone choices and the Start/Stop toggle, as heard from the pulled stream: guards, toggling, the
// free-tone text, the tone length, failed opens and DCS codes.
#include "tests/session/HeardSound.h"
#include "tests/support/DcsDecoder.h"
#include "tests/support/SessionDriving.h"
#include "tones/DcsCodes.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class ToneControlTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void guardsRefuseBothWays_data();
    void guardsRefuseBothWays();
    void emptyFreeToneBlocksKeysUntilAnotherToneIsChosen();
    void toneButtonWhilePlayingStopsAndSelects();
    void sameKeyStartsStopsAndRecordsAgain();
    void startWhileAStopIsUnderWayIsDropped();
    void freeToneTextStaysParseable_data();
    void freeToneTextStaysParseable();
    void toneLengthEndsTheTone_data();
    void toneLengthEndsTheTone();
    void failedOpenIsReportedAndStaysIdle_data();
    void failedOpenIsReportedAndStaysIdle();
    void dcsPlaysAndStopsLikeCtcss_data();
    void dcsPlaysAndStopsLikeCtcss();
    void dcsCodeNotStandardPlaysNothing();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    // `ms` of what the stream plays next, checked to be `step` at the default level from its first sample.
    QString heardFromItsStart(const PlaybackStep& step, int ms) {
        return difference(play(fakes(), ms),
                          reference(step, levelsAt(ToneSession::kDefaultLevel), framesOfMs(ms)));
    }
    std::unique_ptr<SessionUnderTest> t_;
};

namespace {
enum Guard { kFreeToneEmpty, kFreeToneEmptyKeySelected, kBothChannelsOff };
} // namespace

// A guard refuses Start and Stop alike: what plays plays on, what does not stays silent, nothing is said
// and nothing recorded. (The spacing after a timed tone is a guard too: TimingTest.)
void ToneControlTest::guardsRefuseBothWays_data() {
    QTest::addColumn<int>("guard");
    QTest::addColumn<bool>("playing");
    const std::pair<const char*, Guard> guards[] = {
        {"free tone empty", kFreeToneEmpty},
        {"free tone empty, key selected", kFreeToneEmptyKeySelected},
        {"both channels off", kBothChannelsOff}};
    for (const auto& [name, guard] : guards) {
        QTest::addRow("%s, idle", name) << int(guard) << false;
        QTest::addRow("%s, playing", name) << int(guard) << true;
    }
}

void ToneControlTest::guardsRefuseBothWays() {
    QFETCH(int, guard);
    QFETCH(bool, playing);
    session().setToneLength(0);
    if (playing) {
        session().playFreeTone(); // 1000 Hz
        play(fakes(), 50);
    }
    switch (guard) {
    case kFreeToneEmpty:
        session().setFreeToneText(QString());
        break;
    case kFreeToneEmptyKeySelected:
        session().setFreeToneText(QString());
        session().playDtmfKey(5); // refused, but chosen
        break;
    case kBothChannelsOff:
        session().setChannels(false, session().rightOn());
        session().setChannels(session().leftOn(), false);
        break;
    }
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    session().toggle();
    const std::vector<AudioSample> sound = play(fakes(), 50);
    QCOMPARE(session().busy(), playing);
    QCOMPARE(session().playing(), playing);
    QCOMPARE(soundEndFrame(sound), playing ? framesOfMs(50) : 0);
    QCOMPARE(starting.count(), 0);
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(session().recordedKeys(), QString());
}

void ToneControlTest::emptyFreeToneBlocksKeysUntilAnotherToneIsChosen() {
    session().setToneLength(0);
    session().setFreeToneText(QString());
    session().playFreeTone();
    for (int k = 1; k <= 16; ++k) {
        session().playDtmfKey(k);
        QCOMPARE(session().selection(), ToneSelection::dtmfKey(k)); // chosen though refused
    }
    QCOMPARE(soundingFrames(play(fakes(), 50)), 0);
    QVERIFY(!session().busy());

    session().playBurst();
    QCOMPARE(heardFromItsStart(toneStep(1750.0), 50), QString());
    session().toggle();
    QCOMPARE(soundingFrames(play(fakes(), 50)), 0);

    session().playDtmfKey(5); // "4"
    QCOMPARE(heardFromItsStart(dtmfStep(5), 50), QString());
    QCOMPARE(session().recordedKeys(), QStringLiteral("4"));
}

// Another tone's button while a tone plays stops it and chooses the other tone; a second click plays it.
void ToneControlTest::toneButtonWhilePlayingStopsAndSelects() {
    session().setToneLength(0);
    session().playCtcss(3);
    QCOMPARE(heardFromItsStart(toneStep(71.9), 200), QString());

    session().playCtcss(9);
    QCOMPARE(soundingFrames(play(fakes(), 50)), 0);
    QVERIFY(!session().busy());
    QCOMPARE(session().selection(), ToneSelection::ctcss(9));

    session().playCtcss(9);
    QCOMPARE(heardFromItsStart(toneStep(88.5), 200), QString());
}

// The same key starts, stops and starts again: playing when it sounds and when it ends, the playback
// handed over at each start, and the key recorded when its tone sounds, not at the press nor at the stop.
void ToneControlTest::sameKeyStartsStopsAndRecordsAgain() {
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().setToneLength(0);
    session().playDtmfKey(8);
    QCOMPARE(starting.count(), 1);
    QCOMPARE(playing.count(), 0);
    QCOMPARE(session().recordedKeys(), QString());
    QCOMPARE(heardFromItsStart(dtmfStep(8), 50), QString());
    QCOMPARE(changes<bool>(playing), QList<bool>{true});
    QCOMPARE(changes<QString>(recorded), QStringList{"B"});

    session().playDtmfKey(8);
    QCOMPARE(soundingFrames(play(fakes(), 50)), 0);
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));
    QCOMPARE(starting.count(), 1);
    QCOMPARE(changes<QString>(recorded), QStringList{"B"});

    session().playDtmfKey(8);
    QCOMPARE(heardFromItsStart(dtmfStep(8), 50), QString());
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false, true}));
    QCOMPARE(starting.count(), 2);
    QCOMPARE(session().recordedKeys(), QStringLiteral("BB"));
    QCOMPARE(changes<QString>(recorded), (QStringList{"B", "BB"}));
}

// Stop, then Start again before the sound thread has taken the stop: the start is dropped, nothing waits to
// play later, and the next press after the stop plays.
void ToneControlTest::startWhileAStopIsUnderWayIsDropped() {
    session().setToneLength(0);
    session().playBurst();
    play(fakes(), 50);
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    session().toggle();
    session().toggle();
    session().playCtcss(9);
    QCOMPARE(starting.count(), 0);
    QCOMPARE(soundingFrames(play(fakes(), 500)), 0);
    QVERIFY(!session().busy());
    QVERIFY(!session().onAir());

    session().toggle();
    QCOMPARE(heardFromItsStart(toneStep(88.5), 100), QString());
}

void ToneControlTest::freeToneTextStaysParseable_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a letter") << "12a"
                              << "1000";
    QTest::newRow("a lone minus") << "-"
                                  << "1000";
    QTest::newRow("exponent without digits yet") << "1.5e"
                                                 << "1000";
    QTest::newRow("a comma") << "1,5"
                             << "1000";
    QTest::newRow("cleared") << ""
                             << "";
    QTest::newRow("exponent") << "1.5e3"
                              << "1.5e3";
    QTest::newRow("trailing point") << "440."
                                    << "440.";
}

// A refused text is reported as the text kept, also when that is the text from before: the edit that
// shows it holds the refused text until then.
void ToneControlTest::freeToneTextStaysParseable() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QSignalSpy changed(&session(), &ToneSession::freeToneTextChanged);
    session().setFreeToneText(typed);
    QCOMPARE(session().freeToneText(), expected);
    QCOMPARE(changes<QString>(changed), QStringList{expected});
}

// A positive length ends the tone on its frame, also one beyond the box's range not yet brought into it;
// 0 or a negative length plays until stopped.
void ToneControlTest::toneLengthEndsTheTone_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("endFrame"); // 0: still sounding after 3 s
    QTest::newRow("500") << 500 << int(framesOfMs(500));
    QTest::newRow("0: continuous") << 0 << 0;
    QTest::newRow("negative: continuous") << -200 << 0;
    QTest::newRow("out of range, not yet clamped") << 2500 << int(framesOfMs(2500));
}

void ToneControlTest::toneLengthEndsTheTone() {
    QFETCH(int, length);
    QFETCH(int, endFrame);
    session().setToneLength(length);
    session().playCtcss(20);
    const std::vector<AudioSample> sound = play(fakes(), 3000);
    QCOMPARE(soundEndFrame(sound), endFrame > 0 ? endFrame : framesOfMs(3000));
    QCOMPARE(session().busy(), endFrame == 0);
    QCOMPARE(session().playing(), endFrame == 0);
}

void ToneControlTest::failedOpenIsReportedAndStaysIdle_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("format refused")
        << int(StreamError::BadFormat) << "en_US" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44.1KHz audio";
    QTest::newRow("format refused, decimal comma")
        << int(StreamError::BadFormat) << "fr_FR" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44,1KHz audio";
    QTest::newRow("no such output") << int(StreamError::NoSuchOutput) << "en_US" << 0
                                    << "Error on opening sound card\rdevice ID out of range";
    QTest::newRow("a key, output busy")
        << int(StreamError::Busy) << "en_US" << 16 << "Error on opening sound card\rdevice already allocated";
}

// A failed open is told once; nothing plays, nothing is handed over and no key is recorded (it never
// sounded). Nothing is left half open: the next press opens the stream again.
void ToneControlTest::failedOpenIsReportedAndStaysIdle() {
    QFETCH(int, error);
    QFETCH(QString, locale);
    QFETCH(int, key);
    QFETCH(QString, message);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    QSignalSpy keys(&session(), &ToneSession::recordedKeysChanged);
    session().setToneLength(0);
    fakes().stream.fail(StreamError::Lost); // gone while idle: not told
    fakes().stream.openError = static_cast<StreamError>(error);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    if (key)
        session().playDtmfKey(key);
    else
        session().playBurst();
    QVERIFY(session().waitingForStream());
    const std::vector<AudioSample> sound = play(fakes(), 100);
    QLocale::setDefault(before);

    QCOMPARE(fakes().messages.shown, QStringList{"warning: " + message});
    QCOMPARE(soundingFrames(sound), 0);
    QVERIFY(!session().busy());
    QVERIFY(!session().waitingForStream());
    QCOMPARE(playing.count(), 0);
    QCOMPARE(starting.count(), 0);
    QCOMPARE(keys.count(), 0);

    fakes().stream.openError.reset();
    const int opens = fakes().stream.opens;
    session().toggle();
    settle(); // the stream answers the open
    QCOMPARE(heardFromItsStart(key ? dtmfStep(key) : toneStep(1750.0), 100), QString());
    QCOMPARE(fakes().stream.opens, opens + 1);
    QCOMPARE(changes<bool>(playing), QList<bool>{true});
    QCOMPARE(fakes().messages.shown.size(), 1);
}

void ToneControlTest::dcsPlaysAndStopsLikeCtcss_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("length");
    QTest::newRow("023 N, 500 ms") << 23 << false << 500;
    QTest::newRow("754 I, until stopped") << 754 << true << 0;
}

// A DCS code plays like a CTCSS tone: its codeword is what is heard, the tone length ends it (0: a click on
// it does), the same choice again starts it anew; a CTCSS tone chosen afterwards is a tone again.
void ToneControlTest::dcsPlaysAndStopsLikeCtcss() {
    QFETCH(int, code);
    QFETCH(bool, inverted);
    QFETCH(int, length);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setToneLength(length);
    session().playDcs(code, inverted);
    QCOMPARE(session().selection(), ToneSelection::dcs(code, inverted));
    const std::vector<AudioSample> sound = play(fakes(), 500);
    if (length == 0) session().playDcs(code, inverted); // a click on the playing code stops it
    QCOMPARE(soundingFrames(play(fakes(), 100)), 0);
    QVERIFY(!session().busy());
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));
    std::vector<double> left;
    for (std::size_t i = 0; i < sound.size(); i += kChannels)
        left.push_back(sound[i]);
    const std::vector<DcsReading> read = decodeDcs(left, kSampleRate, 1.0);
    QVERIFY2(std::any_of(read.begin(), read.end(),
                         [&](const DcsReading& r) { return r.code == code && r.inverted == inverted; }),
             qPrintable(QStringLiteral("%1 readings").arg(read.size())));

    PlaybackStep dcs;
    dcs.dcsCodeword = dcsCodeword(code, inverted);
    session().playDcs(code, inverted);
    QCOMPARE(heardFromItsStart(dcs, 100), QString());
    session().playCtcss(9); // stops the code and chooses the tone
    play(fakes(), 10);
    session().playCtcss(9);
    QCOMPARE(heardFromItsStart(toneStep(88.5), 100), QString());
}

void ToneControlTest::dcsCodeNotStandardPlaysNothing() {
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    session().playDcs(24, false);
    QCOMPARE(soundingFrames(play(fakes(), 100)), 0);
    QVERIFY(!session().busy());
    QVERIFY(!session().onAir());
    QCOMPARE(starting.count(), 0);
}

QTEST_GUILESS_MAIN(ToneControlTest)
#include "ToneControlTest.moc"
