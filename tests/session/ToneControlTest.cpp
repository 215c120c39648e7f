// The tone choices and the Start/Stop toggle on a fake sound device: guards, toggling, the free-tone
// text, the tone-length timer and failed opens.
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
    void freeToneTextStaysParseable_data();
    void freeToneTextStaysParseable();
    void lengthTimerArmedForPositiveLength_data();
    void lengthTimerArmedForPositiveLength();
    void failedOpenIsReportedAndStaysIdle_data();
    void failedOpenIsReportedAndStaysIdle();
    void dcsPlaysAndStopsLikeCtcss_data();
    void dcsPlaysAndStopsLikeCtcss();
    void dcsCodeNotStandardPlaysNothing();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    bool isPlaying() { return session().output().playing; }
    std::unique_ptr<SessionUnderTest> t_;
};

namespace {
enum Guard { kSpacingRuns, kFreeToneEmpty, kFreeToneEmptyKeySelected, kBothChannelsOff };

} // namespace

void ToneControlTest::guardsRefuseBothWays_data() {
    QTest::addColumn<int>("guard");
    QTest::addColumn<bool>("playing");
    const std::pair<const char*, Guard> guards[] = {
        {"spacing runs", kSpacingRuns},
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
    if (playing) {
        session().playFreeTone(); // the free tone, 1000 Hz
        settle();
        QVERIFY(isPlaying());
    }
    switch (guard) {
    case kSpacingRuns:
        session().spacingTimer()->setInterval(1000);
        session().spacingTimer()->setEnabled(true);
        break;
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
    const std::size_t calls = fakes().device.calls.size();
    const bool lengthArmed = session().toneLengthTimer()->enabled();

    session().toggle();
    settle();

    QCOMPARE(isPlaying(), playing);
    QCOMPARE(fakes().device.calls.size(), calls); // no open, no reset
    QCOMPARE(session().toneLengthTimer()->enabled(), lengthArmed);
    QCOMPARE(fakes().messages.shown, QStringList{});
    QCOMPARE(session().recordedKeys(), QString());
}

void ToneControlTest::emptyFreeToneBlocksKeysUntilAnotherToneIsChosen() {
    session().setFreeToneText(QString());
    session().playFreeTone();
    for (int k = 1; k <= 16; ++k) {
        session().playDtmfKey(k);
        QCOMPARE(session().selection(), ToneSelection::dtmfKey(k)); // chosen though refused
    }
    QCOMPARE(fakes().device.opens, 0);

    session().playBurst();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.frequency, 1750.0);
    session().toggle();
    QVERIFY(!isPlaying());

    session().playDtmfKey(5); // "4"
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().recordedKeys(), QStringLiteral("4"));
    QCOMPARE(fakes().device.opens, 2);
}

void ToneControlTest::toneButtonWhilePlayingStopsAndSelects() {
    session().playCtcss(3);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.frequency, 71.9);

    session().playCtcss(9);
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(session().selection(), ToneSelection::ctcss(9));
    QCOMPARE(fakes().device.opens, 1);
    QVERIFY(!session().toneLengthTimer()->enabled());

    session().playCtcss(9);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.frequency, 88.5);
    QCOMPARE(fakes().device.opens, 2);
    QCOMPARE(fakes().device.mostOpenAtOnce, 1);
}

// The same key starts, stops and starts again: playing on each open and off on the close, the free tone
// fixed from each open, and the key recorded on each start, not on the stop.
void ToneControlTest::sameKeyStartsStopsAndRecordsAgain() {
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    QSignalSpy recorded(&session(), &ToneSession::recordedKeysChanged);
    QVERIFY(!isPlaying());
    session().playDtmfKey(8);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(changes<bool>(playing), QList<bool>{true});
    QCOMPARE(starting.count(), 1);
    QCOMPARE(session().output().generator.frequency, 770.0);
    QCOMPARE(session().output().generator.secondFrequency, 1633.0);
    QCOMPARE(session().recordedKeys(), QStringLiteral("B"));
    QCOMPARE(changes<QString>(recorded), QStringList{"B"});

    session().playDtmfKey(8);
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));
    QCOMPARE(starting.count(), 1);
    QCOMPARE(session().recordedKeys(), QStringLiteral("B"));
    QCOMPARE(changes<QString>(recorded), QStringList{"B"});

    session().playDtmfKey(8);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false, true}));
    QCOMPARE(starting.count(), 2);
    QCOMPARE(session().recordedKeys(), QStringLiteral("BB"));
    QCOMPARE(changes<QString>(recorded), (QStringList{"B", "BB"}));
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

void ToneControlTest::lengthTimerArmedForPositiveLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<unsigned>("openResult");
    QTest::addColumn<int>("armedWith"); // -1: not armed
    QTest::newRow("500") << 500 << 0u << 500;
    QTest::newRow("0: continuous") << 0 << 0u << -1;
    QTest::newRow("negative: continuous") << -200 << 0u << -1;
    QTest::newRow("out of range, not yet clamped") << 2500 << 0u << 2500;
    QTest::newRow("device busy: nothing to time") << 700 << 4u << -1;
}

void ToneControlTest::lengthTimerArmedForPositiveLength() {
    QFETCH(int, length);
    QFETCH(unsigned, openResult);
    QFETCH(int, armedWith);
    session().setToneLength(length);
    fakes().device.openResult = openResult;
    session().playCtcss(20);
    settle();
    QCOMPARE(isPlaying(), openResult == 0);
    QCOMPARE(session().toneLengthTimer()->enabled(), armedWith > 0);
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), armedWith);
    if (armedWith > 0) QCOMPARE(session().toneLengthTimer()->interval(), armedWith);
}

void ToneControlTest::failedOpenIsReportedAndStaysIdle_data() {
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("format refused")
        << 32u << "en_US" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44.1KHz audio"
        << "";
    QTest::newRow("format refused, decimal comma")
        << 32u << "fr_FR" << 0
        << "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, 44,1KHz audio"
        << "";
    QTest::newRow("no such device") << 2u << "en_US" << 0
                                    << "Error on opening sound card\rdevice ID out of range"
                                    << "";
    QTest::newRow("a key is recorded all the same")
        << 4u << "en_US" << 16 << "Error on opening sound card\rdevice already allocated"
        << "D";
}

// A failed open neither reports playing nor fixes the free tone; a key is recorded all the same.
void ToneControlTest::failedOpenIsReportedAndStaysIdle() {
    QFETCH(unsigned, code);
    QFETCH(QString, locale);
    QFETCH(int, key);
    QFETCH(QString, message);
    QFETCH(QString, recorded);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    QSignalSpy starting(&session(), &ToneSession::playbackStarting);
    QSignalSpy keys(&session(), &ToneSession::recordedKeysChanged);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    fakes().device.openResult = code;
    if (key)
        session().playDtmfKey(key);
    else
        session().playBurst();
    settle();
    QLocale::setDefault(before);

    QCOMPARE(fakes().messages.shown, QStringList{"warning: " + message});
    QVERIFY(!isPlaying());
    QVERIFY(session().output().deviceIdle);
    QCOMPARE(changes<bool>(playing), QList<bool>{});
    QCOMPARE(starting.count(), 0);
    QCOMPARE(session().recordedKeys(), recorded);
    QCOMPARE(changes<QString>(keys), recorded.isEmpty() ? QStringList{} : QStringList{recorded});

    // Nothing is left half open: the next press tries again.
    fakes().device.openResult = 0;
    session().toggle();
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(fakes().device.opens, 1);
    QCOMPARE(changes<bool>(playing), QList<bool>{true});
}


void ToneControlTest::dcsPlaysAndStopsLikeCtcss_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("length");
    QTest::newRow("023 N, 500 ms") << 23 << false << 500;
    QTest::newRow("754 I, until stopped") << 754 << true << 0;
}

// A DCS code plays like a CTCSS tone: its codeword goes to the generator, the tone length ends it (0: a click
// does), the same choice again starts it anew; a CTCSS tone chosen afterwards is a tone again.
void ToneControlTest::dcsPlaysAndStopsLikeCtcss() {
    QFETCH(int, code);
    QFETCH(bool, inverted);
    QFETCH(int, length);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setToneLength(length);
    session().playDcs(code, inverted);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().selection(), ToneSelection::dcs(code, inverted));
    QCOMPARE(session().output().generator.playingDcsCodeword, dcsCodeword(code, inverted));
    QCOMPARE(pendingDelay(fakes(), session().toneLengthTimer()), length > 0 ? length : -1);
    if (length > 0) QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    else session().playDcs(code, inverted); // a click on the playing code stops it
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));

    session().playDcs(code, inverted);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(fakes().device.opens, 2);
    session().playCtcss(9); // stops the code and chooses the tone
    settle();
    session().playCtcss(9);
    settle();
    QVERIFY(isPlaying());
    QCOMPARE(session().output().generator.playingDcsCodeword, std::optional<std::uint32_t>{});
    QCOMPARE(session().output().generator.frequency, 88.5);
    QCOMPARE(fakes().device.mostOpenAtOnce, 1);
}

void ToneControlTest::dcsCodeNotStandardPlaysNothing() {
    session().playDcs(24, false);
    settle();
    QVERIFY(!isPlaying());
    QCOMPARE(fakes().device.opens, 0);
    QVERIFY(!session().toneLengthTimer()->enabled());
}
QTEST_GUILESS_MAIN(ToneControlTest)
#include "ToneControlTest.moc"
