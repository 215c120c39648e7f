// The keys last played and the sequence player: what it chooses to play and what it says, the keys as heard,
// and a sequence asked for, stopped, cleared or closed while something else is under way. A sequence is one
// playback: playSequence returns at once and the keys sound as the stream is pulled.
#include "tests/session/HeardSound.h"
#include "tests/support/SessionDriving.h"

#include "audio/SubTone.h"
#include "audio/SubToneMix.h"
#include "tones/LevelToAmplitude.h"

#include <QSignalSpy>
#include <QTest>

#include <array>
#include <memory>

namespace {
const QString kLengthZero =
    QStringLiteral("warning: Tone length must not be zero when playing a DTMF sequence!");
const QString kNothing = QStringLiteral("warning: Nothing to play!");
const QString kToneRunning = QStringLiteral("confirm: A tone is running. Do you want to stop this tone ?");
} // namespace

class SequenceTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { t_ = std::make_unique<SessionUnderTest>(); }
    void cleanup() { t_.reset(); }
    void keyCharacters_data();
    void keyCharacters();
    void keysTypedDuringAToneAreDropped();
    void playerChoosesWhatToPlay_data();
    void playerChoosesWhatToPlay();
    void firstKeyIsNotLost_data();
    void firstKeyIsNotLost();
    void onlyKeyCharactersPlay();
    void subToneRunsThroughTheSequence();
    void stopSequenceDropsTheRest();
    void clearingDuringASequenceEmptiesOnlyTheRecorder();
    void closingEndsTheSequence();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    void playRecorder(const QString& keys) {
        session().setRecordedKeys(keys);
        session().setPresetsShown(false);
        session().playSequence();
    }
    // `ms` more of the stream, added to `sound`.
    void hear(std::vector<AudioSample>& sound, int ms) {
        const std::vector<AudioSample> more = play(fakes(), ms);
        sound.insert(sound.end(), more.begin(), more.end());
    }
    std::unique_ptr<SessionUnderTest> t_;
};

void SequenceTest::keyCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("keyIndex"); // 0: no key
    const struct {
        char16_t c;
        int index;
    } keys[] = {{u'1', 1},  {u'2', 2},  {u'3', 3},  {u'A', 4},    {u'a', 4},  {u'4', 5},  {u'5', 6},
                {u'6', 7},  {u'B', 8},  {u'b', 8},  {u'7', 9},    {u'8', 10}, {u'9', 11}, {u'C', 12},
                {u'c', 12}, {u'*', 13}, {u'0', 14}, {u'#', 15},   {u'D', 16}, {u'd', 16}, {u'E', 0},
                {u'e', 0},  {u' ', 0},  {u'+', 0},  {u'\x663', 0} /* Arabic-Indic three */};
    for (const auto& k : keys)
        QTest::addRow("U+%04x", unsigned(k.c)) << QString(QChar(k.c)) << k.index;
}

// A typed key character plays its key's pair (upper or lower case alike) and is recorded; any other
// character plays nothing.
void SequenceTest::keyCharacters() {
    QFETCH(QString, typed);
    QFETCH(int, keyIndex);
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().setToneLength(0);
    session().keyTyped(typed.front());
    const std::vector<AudioSample> sound = play(fakes(), 20);
    QCOMPARE(session().playing(), keyIndex != 0);
    QCOMPARE(changes<QString>(recorded), keyIndex != 0 ? QStringList{typed.toUpper()} : QStringList{});
    if (keyIndex == 0) {
        QCOMPARE(soundingFrames(sound), 0);
        return;
    }
    QCOMPARE(session().selection(), ToneSelection::dtmfKey(keyIndex));
    QCOMPARE(difference(sound, reference(dtmfStep(keyIndex), levelsAt(6), framesOfMs(20))), QString());
    // The pairs of the key matrix.
    const int row = (keyIndex - 1) / 4, column = (keyIndex - 1) % 4;
    QCOMPARE(kDtmfPairs[keyIndex].low, (std::array{697, 770, 852, 941}[row]));
    QCOMPARE(kDtmfPairs[keyIndex].high, (std::array{1209, 1336, 1477, 1633}[column]));
}

// Keys typed while a key sounds (or is handed over and not yet heard) are dropped, not queued.
void SequenceTest::keysTypedDuringAToneAreDropped() {
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().setToneLength(0);
    session().keyTyped(u'5');
    session().keyTyped(u'1'); // before its first block
    std::vector<AudioSample> sound;
    for (char16_t c : {u'5', u'9', u'x'}) {
        hear(sound, 50);
        session().keyTyped(c);
    }
    hear(sound, 50);
    QCOMPARE(difference(sound, reference(dtmfStep(6), levelsAt(6), framesOfMs(200))), QString());
    QCOMPARE(session().selection(), ToneSelection::dtmfKey(6));
    QCOMPARE(changes<QString>(recorded), QStringList{QStringLiteral("5")});
}

void SequenceTest::playerChoosesWhatToPlay_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("preset"); // preset 3, selected when not null
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<bool>("tone"); // a CTCSS tone of 500 ms sounds when the player is asked
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("played"); // the keys recorded afterwards; null: nothing played
    const QString none;                  // no preset selected
    const QString empty = QStringLiteral("");
    // clang-format off
    QTest::newRow("length 0")                     << 0   << true  << "12" << "45" << false << true  << QStringList{kLengthZero}  << QString();
    QTest::newRow("negative length, not yet clamped")
                                                  << -100 << false << "12" << "45" << false << true << QStringList{kLengthZero}  << QString();
    QTest::newRow("panel shown: preset, not recorder")
                                                  << 200 << true  << "1a" << "45" << false << true  << QStringList{}            << "1A";
    QTest::newRow("panel shown: preset, no question while a tone plays")
                                                  << 200 << true  << "1a" << "45" << true  << false << QStringList{}            << "1A";
    QTest::newRow("panel shown, none selected: recorder")
                                                  << 200 << true  << none << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden: recorder, not preset")
                                                  << 200 << false << "1a" << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden, recorder empty: preset of one key")
                                                  << 200 << false << "d"  << ""   << false << true  << QStringList{}            << "D";
    QTest::newRow("nothing selected, recorder empty")
                                                  << 200 << true  << none << ""   << false << true  << QStringList{kNothing}    << QString();
    QTest::newRow("nothing selected, recorder empty, a tone plays")
                                                  << 200 << false << none << ""   << true  << true  << QStringList{kNothing}    << QString();
    QTest::newRow("selected preset empty, recorder empty")
                                                  << 200 << true  << empty << ""  << false << true  << QStringList{kNothing}    << QString();
    QTest::newRow("selected preset empty, recorder empty, a tone plays, Yes")
                                                  << 200 << false << empty << ""  << true  << true  << QStringList{kToneRunning, kNothing} << QString();
    QTest::newRow("selected preset empty, recorder empty, a tone plays, No")
                                                  << 200 << true  << empty << ""  << true  << false << QStringList{kToneRunning} << QString();
    QTest::newRow("recorder while a tone plays, Yes")
                                                  << 200 << false << none << "45" << true  << true  << QStringList{kToneRunning} << "45";
    QTest::newRow("recorder while a tone plays, No")
                                                  << 200 << false << "1a" << "45" << true  << false << QStringList{kToneRunning} << QString();
    // clang-format on
}

void SequenceTest::playerChoosesWhatToPlay() {
    QFETCH(int, length);
    QFETCH(bool, panel);
    QFETCH(QString, preset);
    QFETCH(QString, recorder);
    QFETCH(bool, tone);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, messages);
    QFETCH(QString, played);
    session().setToneLength(500);
    if (tone) session().playCtcss(5);
    play(fakes(), 50);
    session().setToneLength(length);
    session().setPresetsShown(panel);
    if (!preset.isNull()) {
        session().selectPreset(3);
        session().setPresetText(3, preset);
    }
    session().setRecordedKeys(recorder);
    fakes().messages.answerYes = answerYes;

    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    session().playSequence();
    QCOMPARE(fakes().messages.shown, messages);
    // The player returns at once: a sequence asked for is running from here.
    QCOMPARE(session().sequenceRunning(), !played.isNull());
    const bool stopped = messages.contains(kToneRunning) && answerYes;
    play(fakes(), 10);
    QCOMPARE(session().busy(), !played.isNull() || (tone && !stopped));
    play(fakes(), 2000);
    QVERIFY(!session().sequenceRunning());
    QVERIFY(!session().busy());
    if (played.isNull()) {
        QCOMPARE(changes<bool>(running), QList<bool>{});
        QCOMPARE(session().recordedKeys(), recorder);
    } else {
        QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
        QCOMPARE(session().recordedKeys(), played);
    }
}

// A sequence asked for while a tone sounds, during the spacing after it or while its stop is under way waits
// for it to be over, and then plays from its first key.
void SequenceTest::firstKeyIsNotLost_data() {
    QTest::addColumn<int>("askedAtMs");
    QTest::addColumn<bool>("stop"); // Stop pressed just before
    QTest::addColumn<int>("firstKeyFrame");
    // The tone sounds 0 to 300 ms, its spacing to 500 ms.
    QTest::newRow("during the tone") << 100 << false << int(framesOfMs(500));
    QTest::newRow("during the spacing") << 400 << false << int(framesOfMs(500));
    // The stop is taken at the next frame rendered; the sequence starts in the block after it.
    QTest::newRow("while its stop is under way") << 100 << true << int(framesOfMs(110));
}

void SequenceTest::firstKeyIsNotLost() {
    QFETCH(int, askedAtMs);
    QFETCH(bool, stop);
    QFETCH(int, firstKeyFrame);
    session().setToneLength(300);
    session().setSpacing(200);
    session().setPresetText(1, QStringLiteral("12"));
    session().selectPreset(1);
    session().playCtcss(5);
    std::vector<AudioSample> sound = play(fakes(), askedAtMs);
    if (stop) session().toggle();
    session().playSequence();
    QCOMPARE(fakes().messages.shown, QStringList{});
    hear(sound, 1500);
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
    QCOMPARE(difference(framesOf(sound, firstKeyFrame, framesOfMs(300)),
                        reference(dtmfStep(1), levelsAt(6), framesOfMs(300))),
             QString());
    QCOMPARE(difference(framesOf(sound, firstKeyFrame + framesOfMs(500), framesOfMs(300)),
                        reference(dtmfStep(2), levelsAt(6), framesOfMs(300))),
             QString());
}

// Only key characters play: each the tone length, one after the other; the player is done as the last one
// starts.
void SequenceTest::onlyKeyCharactersPlay() {
    session().setToneLength(100);
    playRecorder(QStringLiteral("x1-a b#?")); // only a paste can put such text there
    QCOMPARE(session().keysLeft(), QStringLiteral("1AB#"));
    std::vector<AudioSample> sound = play(fakes(), 150);
    QCOMPARE(session().keysLeft(), QStringLiteral("B#"));
    hear(sound, 160);
    QVERIFY(!session().sequenceRunning()); // the last key sounds
    QVERIFY(session().onAir());
    hear(sound, 100);
    QVERIFY(!session().onAir());
    QCOMPARE(session().recordedKeys(), QStringLiteral("1AB#"));
    int at = 0;
    for (int key : {1, 4, 8, 15}) {
        QCOMPARE(difference(framesOf(sound, framesOfMs(at), framesOfMs(100)),
                            reference(dtmfStep(key), levelsAt(6), framesOfMs(100))),
                 QString());
        at += 100;
    }
    QCOMPARE(soundEndFrame(sound), framesOfMs(400));
}

// With a sub-tone set, the keys and the spacings between them are one transmission under one sub-tone, never
// restarted, then turned off (its phase reversed for 180 ms) before the session goes off the air.
void SequenceTest::subToneRunsThroughTheSequence() {
    session().setSubTone(*parseSubToneSetting(u"88.5"));
    session().setSubToneLevel(12);
    session().setTurnOff(true);
    session().setToneLength(100);
    session().setSpacing(100);
    playRecorder(QStringLiteral("12"));
    std::vector<AudioSample> sound = play(fakes(), 470);
    QVERIFY(session().onAir()); // the turn-off is still on the air
    hear(sound, 200);
    QVERIFY(!session().onAir());
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));

    // The sub-tone alone, rendered without a break from the first frame, reversed where the turn-off begins.
    SubTone alone;
    const SubToneMix mix = subToneMix(static_cast<double>(levelToAmplitude(6)), 12);
    QVERIFY(alone.prepare(SubToneChoice{88.5, std::nullopt}, mix.subToneAmplitude, mix.subToneAmplitude));
    std::vector<AudioSample> expected(static_cast<std::size_t>(framesOfMs(480)) * kChannels, 0);
    alone.addTo(expected.data(), static_cast<int>(framesOfMs(300)), 1.0L);
    alone.turnOff();
    alone.addTo(expected.data() + framesOfMs(300) * kChannels, static_cast<int>(framesOfMs(180)), 1.0L);
    const auto expectedFrames = [&](std::int64_t from, std::int64_t frames) {
        return std::vector<AudioSample>(expected.begin() + from * kChannels, expected.begin() + (from + frames) * kChannels);
    };
    QCOMPARE(difference(framesOf(sound, framesOfMs(100), framesOfMs(100)), expectedFrames(framesOfMs(100), framesOfMs(100))),
             QString());
    QCOMPARE(difference(framesOf(sound, framesOfMs(300), framesOfMs(180)), expectedFrames(framesOfMs(300), framesOfMs(180))),
             QString());
    QCOMPARE(soundEndFrame(sound), framesOfMs(480)); // the spacing after the turn-off is silent
}

// Stop while the second key sounds: the keys after it are dropped at once, the key plays to its length.
void SequenceTest::stopSequenceDropsTheRest() {
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    playRecorder(QStringLiteral("1234")); // 500 ms each, no spacing
    play(fakes(), 600);
    session().stopSequence();
    QVERIFY(session().keysLeft().isEmpty());
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    const std::vector<AudioSample> sound = play(fakes(), 1000);
    QCOMPARE(soundEndFrame(sound), framesOfMs(400));
    QVERIFY(!session().busy());
    QVERIFY(!session().onAir());
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
}

void SequenceTest::clearingDuringASequenceEmptiesOnlyTheRecorder() {
    session().setToneLength(100);
    session().setRecordedKeys(QStringLiteral("123"));
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    playRecorder(session().recordedKeys());
    play(fakes(), 150);
    session().clearRecordedKeys();
    const std::vector<AudioSample> sound = play(fakes(), 300);
    QCOMPARE(soundEndFrame(sound), framesOfMs(150));
    // Emptied as the player starts, the keys as they sound, emptied again, and the last key.
    QCOMPARE(changes<QString>(recorded), (QStringList{"", "1", "12", "", "3"}));
    QCOMPARE(session().recordedKeys(), QStringLiteral("3"));
}

// Closing ends the sequence at once: the key sounding stops at the next frame, no other follows, and no
// sequence starts afterwards.
void SequenceTest::closingEndsTheSequence() {
    session().setSpacing(100);
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    playRecorder(QStringLiteral("1234"));
    play(fakes(), 700); // into the second key
    session().shutdown();
    QVERIFY(session().closing());
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    QVERIFY(!session().busy());
    QVERIFY(!session().onAir());
    session().playSequence();
    QVERIFY(!session().sequenceRunning());
    QCOMPARE(soundingFrames(play(fakes(), 3000)), 0);
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
}

QTEST_GUILESS_MAIN(SequenceTest)
#include "SequenceTest.moc"
