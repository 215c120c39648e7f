// The keys last played and the sequence player. The player waits in an event loop of its own; an
// autopilot turns with that loop, lets the millisecond timers elapse and acts for the user.
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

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
    void keysFollowLengthAndSpacing();
    void onlyKeyCharactersPlay();
    void stopSequenceDropsTheRest();
    void clearingDuringASequenceEmptiesOnlyTheRecorder();
    void closingEndsTheSequence();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    bool isPlaying() { return session().output().playing; }
    std::unique_ptr<SessionUnderTest> t_;
};

void SequenceTest::keyCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("keyIndex"); // 0: no key
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    const struct {
        char16_t c;
        int index;
        double low, high;
    } keys[] = {{u'1', 1, 697, 1209},  {u'2', 2, 697, 1336},  {u'3', 3, 697, 1477},  {u'A', 4, 697, 1633},
                {u'a', 4, 697, 1633},  {u'4', 5, 770, 1209},  {u'5', 6, 770, 1336},  {u'6', 7, 770, 1477},
                {u'B', 8, 770, 1633},  {u'b', 8, 770, 1633},  {u'7', 9, 852, 1209},  {u'8', 10, 852, 1336},
                {u'9', 11, 852, 1477}, {u'C', 12, 852, 1633}, {u'c', 12, 852, 1633}, {u'*', 13, 941, 1209},
                {u'0', 14, 941, 1336}, {u'#', 15, 941, 1477}, {u'D', 16, 941, 1633}, {u'd', 16, 941, 1633},
                {u'E', 0, 0, 0},       {u'e', 0, 0, 0},       {u' ', 0, 0, 0},       {u'+', 0, 0, 0},
                {u'\x663', 0, 0, 0} /* Arabic-Indic three */};
    for (const auto& k : keys)
        QTest::addRow("U+%04x", unsigned(k.c)) << QString(QChar(k.c)) << k.index << k.low << k.high;
}

void SequenceTest::keyCharacters() {
    QFETCH(QString, typed);
    QFETCH(int, keyIndex);
    QFETCH(double, low);
    QFETCH(double, high);
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().keyTyped(typed.front());
    settle();
    QCOMPARE(isPlaying(), keyIndex != 0);
    QCOMPARE(fakes().device.opens, keyIndex != 0 ? 1 : 0);
    QCOMPARE(changes<QString>(recorded), keyIndex != 0 ? QStringList{typed.toUpper()} : QStringList{});
    QCOMPARE(session().recordedKeys(), keyIndex != 0 ? typed.toUpper() : QString());
    if (keyIndex == 0) return;
    QCOMPARE(session().selection(), ToneSelection::dtmfKey(keyIndex));
    QCOMPARE(session().output().generator.frequency, low);
    QCOMPARE(session().output().generator.secondFrequency, high);
}

void SequenceTest::keysTypedDuringAToneAreDropped() {
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    session().keyTyped(u'5');
    settle();
    QVERIFY(isPlaying());
    for (char16_t c : {u'5', u'9', u'x'}) {
        session().keyTyped(c);
        settle();
    }
    QVERIFY(isPlaying());
    QCOMPARE(session().selection(), ToneSelection::dtmfKey(6));
    QCOMPARE(fakes().device.opens, 1);
    QCOMPARE(changes<QString>(recorded), QStringList{QStringLiteral("5")});
    QCOMPARE(session().recordedKeys(), QStringLiteral("5"));
}

void SequenceTest::playerChoosesWhatToPlay_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("preset"); // preset 3, selected when not null
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<bool>("tone"); // a CTCSS tone plays when the player starts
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
                                                  << 500 << true  << "1a" << "45" << false << true  << QStringList{}            << "1A";
    QTest::newRow("panel shown: preset, no question while a tone plays")
                                                  << 500 << true  << "1a" << "45" << true  << false << QStringList{}            << "1A";
    QTest::newRow("panel shown, none selected: recorder")
                                                  << 500 << true  << none << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden: recorder, not preset")
                                                  << 500 << false << "1a" << "45" << false << true  << QStringList{}            << "45";
    QTest::newRow("panel hidden, recorder empty: preset of one key")
                                                  << 500 << false << "d"  << ""   << false << true  << QStringList{}            << "D";
    QTest::newRow("nothing selected, recorder empty")
                                                  << 500 << true  << none << ""   << false << true  << QStringList{kNothing}    << QString();
    QTest::newRow("nothing selected, recorder empty, a tone plays")
                                                  << 500 << false << none << ""   << true  << true  << QStringList{kNothing}    << QString();
    QTest::newRow("selected preset empty, recorder empty")
                                                  << 500 << true  << empty << ""  << false << true  << QStringList{kNothing}    << QString();
    QTest::newRow("selected preset empty, recorder empty, a tone plays, Yes")
                                                  << 500 << false << empty << ""  << true  << true  << QStringList{kToneRunning, kNothing} << QString();
    QTest::newRow("selected preset empty, recorder empty, a tone plays, No")
                                                  << 500 << true  << empty << ""  << true  << false << QStringList{kToneRunning} << QString();
    QTest::newRow("recorder while a tone plays, Yes")
                                                  << 500 << false << none << "45" << true  << true  << QStringList{kToneRunning} << "45";
    QTest::newRow("recorder while a tone plays, No")
                                                  << 500 << false << "1a" << "45" << true  << false << QStringList{kToneRunning} << QString();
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
    settle();
    session().setToneLength(length);
    session().setPresetsShown(panel);
    if (!preset.isNull()) {
        session().selectPreset(3);
        session().setPresetText(3, preset);
    }
    session().setRecordedKeys(recorder);
    fakes().messages.answerYes = answerYes;

    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    Autopilot pilot(session(), fakes());
    session().playSequence();
    QVERIFY(!pilot.gaveUp);

    QCOMPARE(fakes().messages.shown, messages);
    QVERIFY(!session().sequenceRunning());
    if (played.isNull()) {
        // Nothing played, and a tone that was not stopped plays on with its length still running.
        QCOMPARE(changes<bool>(running), QList<bool>{});
        QCOMPARE(session().recordedKeys(), recorder);
        const bool stopped = messages.contains(kToneRunning) && answerYes;
        QCOMPARE(fakes().device.opens, tone ? 1 : 0);
        QCOMPARE(isPlaying(), tone && !stopped);
        QCOMPARE(session().toneLengthTimer()->enabled(), tone && !stopped);
        return;
    }
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    QCOMPARE(session().recordedKeys(), played);
    QCOMPARE(fakes().device.opens, int(tone) + played.size());
    QCOMPARE(fakes().device.mostOpenAtOnce, 1);
    // The player returns as soon as the last key has started: it waited only for the lengths before it.
    QCOMPARE(pilot.elapsed.size(), int(tone) + played.size() - 1);
    QVERIFY(isPlaying()); // the last key ends by its length
}

void SequenceTest::keysFollowLengthAndSpacing() {
    session().setToneLength(500);
    session().setSpacing(200);
    session().setRecordedKeys(QStringLiteral("12"));
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    Autopilot pilot(session(), fakes());
    QList<bool> during; // running, as the first turn of the player's loop finds it
    pilot.script = [&] {
        if (during.isEmpty()) during << session().sequenceRunning();
    };
    session().playSequence();
    QVERIFY(!pilot.gaveUp);

    QCOMPARE(during, QList<bool>{true});
    // Key 1 for its length, then the spacing, then key 2; the player returns as key 2 starts.
    QCOMPARE(pilot.elapsed, (QStringList{"500@1", "200@1"}));
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    QVERIFY(!session().sequenceRunning());
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.secondFrequency, 1336.0);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), 500);
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
}

void SequenceTest::onlyKeyCharactersPlay() {
    session().setToneLength(300);
    session().setRecordedKeys(QStringLiteral("x1-a b#?")); // only a paste can put such text there
    Autopilot pilot(session(), fakes());
    session().playSequence();
    QVERIFY(!pilot.gaveUp);
    QCOMPARE(session().recordedKeys(), QStringLiteral("1AB#"));
    // With no spacing each key follows as soon as the previous one has closed; the last character
    // waits for its turn too, although it plays nothing.
    QCOMPARE(pilot.elapsed, (QStringList{"300@1", "300@2", "300@3", "300@4"}));
    QCOMPARE(fakes().device.opens, 4);
    QVERIFY(!isPlaying());
}

// Stop while the second key plays: the keys after it are dropped at once, the key plays to its length.
void SequenceTest::stopSequenceDropsTheRest() {
    session().setRecordedKeys(QStringLiteral("1234"));
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    Autopilot pilot(session(), fakes());
    bool stopped = false;
    bool endedAtStop = false;
    pilot.script = [&] {
        if (stopped || fakes().device.opens < 2) return;
        stopped = true;
        session().stopSequence();
        endedAtStop = session().keysLeft().isEmpty();
    };
    session().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(endedAtStop);
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
    QVERIFY(isPlaying()); // key 2 ends by its length
    QVERIFY(session().toneLengthTimer()->enabled());
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
}

void SequenceTest::clearingDuringASequenceEmptiesOnlyTheRecorder() {
    session().setRecordedKeys(QStringLiteral("123"));
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    Autopilot pilot(session(), fakes());
    bool cleared = false;
    pilot.script = [&] {
        if (cleared || fakes().device.opens < 2) return;
        cleared = true;
        session().clearRecordedKeys();
    };
    session().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(cleared);
    QCOMPARE(fakes().device.opens, 3);
    // Emptied as the player starts, the keys as they play, emptied again, and the last key.
    QCOMPARE(changes<QString>(recorded), (QStringList{"", "1", "12", "", "3"}));
    QCOMPARE(session().recordedKeys(), QStringLiteral("3"));
}

void SequenceTest::closingEndsTheSequence() {
    session().setSpacing(100);
    session().setRecordedKeys(QStringLiteral("1234"));
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    Autopilot pilot(session(), fakes());
    pilot.script = [&] {
        if (fakes().device.opens == 2 && !session().closing()) session().shutdown();
    };
    session().playSequence();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(session().closing());
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    QCOMPARE(fakes().device.opens, 2);
    QVERIFY(!isPlaying());
    QVERIFY(session().output().deviceIdle);
    QVERIFY(!session().toneLengthTimer()->enabled());
    QVERIFY(!session().spacingTimer()->enabled());
    QVERIFY(fakes().timers.pending().empty());
    QCOMPARE(session().recordedKeys(), QStringLiteral("12"));
}

QTEST_GUILESS_MAIN(SequenceTest)
#include "SequenceTest.moc"
