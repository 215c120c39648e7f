// The transmitter's key around the playbacks, on the pulled stream, the fake timers and a keying line that
// answers 10 ms after each request: nothing keyed before the stream is ready, the lead-in as silence at the
// playback's head, the tail after the last sample, one key for a whole sequence, a retrigger inside the tail,
// the time-out, failures, the program closing at every stage, and the automatic identification before the
// release. Each row is a script of actions at moments
// on the test's clock; what the line was asked and when, and when each tone left the sound card, are
// compared as text.
#include "session/TransmitterKey.h"
#include "tests/session/HeardSound.h"
#include "tests/support/FakeKeyingLine.h"
#include "tests/support/SessionDriving.h"

#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <map>

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kAnswerDelayMs = 10;

// A session with a keying line, its stream ready, time moving in 10 ms blocks of sound.
struct KeyingRig {
    FakeKeyingLine line;
    SessionFakes fakes{&line};
    ToneSession& session = fakes.session;
    std::multimap<std::int64_t, QString> script; // ms → action
    std::deque<std::int64_t> answersDue;
    bool failNextKey = false;
    QStringList keying;             // "key@0", "on@10", "unkey@810", "off@820", "failed@10"
    std::vector<AudioSample> heard; // from the clock's 0 on
    const QStringList& messages() const { return fakes.messages.shown; }

    KeyingRig() {
        line.onRequest = [this](bool on) {
            keying << QStringLiteral("%1@%2").arg(on ? "key" : "unkey").arg(fakes.timers.now());
            answersDue.push_back(fakes.timers.now() + kAnswerDelayMs);
        };
        settle();
        session.applyLevels();
        session.setKeyTiming(200, 100, 180);
    }

    // Until `untilMs`: at each block's start the actions due, then the line's answers due, then the block.
    void run(std::int64_t untilMs) {
        while (fakes.timers.now() < untilMs) {
            const std::int64_t now = fakes.timers.now();
            while (!script.empty() && script.begin()->first <= now) {
                const QString action = script.begin()->second;
                script.erase(script.begin());
                act(action);
                settle();
            }
            while (!answersDue.empty() && answersDue.front() <= now) {
                answersDue.pop_front();
                const bool on = line.pending.front();
                const bool ok = !(on && std::exchange(failNextKey, false));
                keying << QStringLiteral("%1@%2").arg(ok ? (on ? "on" : "off") : "failed").arg(now);
                line.answer(ok, now * kNsPerMs);
                settle();
            }
            const std::vector<AudioSample> block = play(fakes, 10);
            heard.insert(heard.end(), block.begin(), block.end());
        }
    }

    void act(const QString& action) {
        if (action == u"burst")
            session.playBurst();
        else if (action == u"toggle")
            session.toggle();
        else if (action == u"shutdown")
            session.shutdown();
        else if (action == u"lose")
            line.loseKey(QStringLiteral("rigctld went away"));
        else if (action == u"fail")
            failNextKey = true;
        else if (action == u"no method")
            session.setKeyingMethod(PttMethod{});
        else if (action == u"stream lost")
            fakes.stream.fail(StreamError::Failed);
        else if (action == u"stream refuses" || action == u"stream slow") {
            fakes.stream.fail(StreamError::Lost); // while idle: not told
            if (action == u"stream refuses")
                fakes.stream.openError = StreamError::Busy;
            else
                fakes.stream.autoReady = false;
        } else if (action == u"stream ready")
            fakes.stream.becomeReady();
        else if (action.startsWith(u"identify:")) {
            // The automatic identification at 50 WPM: a dot of 24 ms, a word's gap of 168 ms.
            session.setCwText(action.mid(9));
            session.setCwWpm(50);
            session.setCwAutoMinutes(1);
        } else if (action == u"subtone") {
            session.setSubTone(*parseSubToneSetting(u"88.5"));
            session.setTurnOff(true);
        } else if (action.startsWith(u"sequence:")) {
            session.setRecordedKeys(action.mid(9));
            session.setPresetsShown(false);
            session.playSequence();
        }
    }

    // When each tone left the sound card, as "start-end" in ms (a DTMF pair's passes through 0 are inside
    // it).
    QString sounded() const {
        const std::int64_t latencyMs = fakes.stream.latency / kNsPerMs;
        const auto ms = [&](std::int64_t frame) {
            return QString::number(frame * 1000 / kSampleRate + latencyMs);
        };
        QStringList spans;
        const auto frames = static_cast<std::int64_t>(heard.size() / kChannels);
        std::int64_t start = -1, end = -1;
        for (std::int64_t f = 0; f < frames; ++f) {
            if (!soundsAt(heard, static_cast<std::size_t>(f))) continue;
            if (start >= 0 && f - end >= 50) {
                spans << ms(start) + u'-' + ms(end);
                start = -1;
            }
            if (start < 0) start = f;
            end = f + 1;
        }
        if (start >= 0) spans << ms(start) + u'-' + ms(end);
        return spans.join(u' ');
    }
};

// The keyed state as the line's answers say it went: on at each "on@", off at each "off@".
QList<bool> keyedByAnswers(const QStringList& keying) {
    QList<bool> keyed;
    for (const QString& entry : keying) {
        if (entry.startsWith(u"on@"))
            keyed << true;
        else if (entry.startsWith(u"off@"))
            keyed << false;
    }
    return keyed;
}
} // namespace

class KeyingTest : public QObject {
    Q_OBJECT
  private slots:
    void keyAroundPlaybacks_data();
    void keyAroundPlaybacks();
    void identificationIsDueAgainAfterItsMinutes();
    void leadInIsSilenceAtThePlaybacksHead_data();
    void leadInIsSilenceAtThePlaybacksHead();
};

void KeyingTest::keyAroundPlaybacks_data() {
    QTest::addColumn<QString>("script"); // "ms:action ms:action ...", '_' for a space
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<int>("latencyMs"); // from rendering to the sound card
    QTest::addColumn<int>("timeoutS");
    QTest::addColumn<QString>("keying");
    QTest::addColumn<QString>("sounded");
    QTest::addColumn<QString>("message"); // how the one message begins; empty: none
    const QString none;
    const QString keyFailed = QStringLiteral("warning: Transmitter keying failed (rigctld:localhost:4532)");
    // Lead-in 200 ms, tail 100 ms, spacing 50 ms throughout.
    // clang-format off
    QTest::newRow("lead-in before the first sample, tail after the last")
        << "0:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@810 off@820" << "210-710" << none;
    QTest::newRow("counted from the sound card, not from rendering")
        << "0:burst" << 500 << 150 << 180 << "key@0 on@10 unkey@810 off@820" << "210-710" << none;
    QTest::newRow("one key for a whole sequence")
        << "0:sequence:123" << 100 << 0 << 180 << "key@0 on@10 unkey@710 off@720" << "210-310 360-460 510-610" << none;
    QTest::newRow("a tone started inside the tail keeps the key")
        << "0:burst 770:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@1370 off@1380" << "210-710 770-1270" << none;
    QTest::newRow("a tone after the tail keys again")
        << "0:burst 900:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@810 off@820 key@900 on@910 unkey@1710 off@1720"
        << "210-710 1110-1610" << none;
    QTest::newRow("nothing keyed before the stream is ready")
        << "0:stream_slow 0:burst 50:stream_ready" << 500 << 0 << 180 << "key@50 on@60 unkey@860 off@870" << "260-760" << none;
    QTest::newRow("stream refuses: nothing keyed")
        << "0:stream_refuses 0:burst" << 500 << 0 << 180 << "" << "" << "warning: Error on opening sound card\rdevice already allocated";
    QTest::newRow("time-out stops the tone and releases at once")
        << "0:burst" << 0 << 0 << 1 << "key@0 on@10 unkey@1010 off@1020" << "210-1010" << "warning: Transmission time-out";
    QTest::newRow("time-out ends a sequence")
        << "0:sequence:1234567890" << 100 << 0 << 1 << "key@0 on@10 unkey@1010 off@1020"
        << "210-310 360-460 510-610 660-760 810-910 960-1010" << "warning: Transmission time-out";
    QTest::newRow("key lost mid-tone stops it")
        << "0:burst 300:lose" << 500 << 0 << 180 << "key@0 on@10 unkey@300 off@310" << "210-300" << keyFailed;
    QTest::newRow("key fails: nothing sounds")
        << "0:fail 0:burst" << 500 << 0 << 180 << "key@0 failed@10" << "" << keyFailed;
    QTest::newRow("key fails for a sequence: it ends")
        << "0:fail 0:sequence:123" << 100 << 0 << 180 << "key@0 failed@10" << "" << keyFailed;
    QTest::newRow("stream lost mid-tone: released at once")
        << "0:burst 300:stream_lost" << 500 << 0 << 180 << "key@0 on@10 unkey@300 off@310" << "210-300"
        << "warning: Error on playing sound card\rno device driver present";
    QTest::newRow("stop pressed while the key is asked for")
        << "0:burst 0:toggle" << 500 << 0 << 180 << "key@0 on@10 unkey@10 off@20" << "" << none;
    QTest::newRow("close during the lead-in")
        << "0:burst 100:shutdown" << 500 << 0 << 180 << "key@0 on@10 unkey@100 off@110" << "" << none;
    QTest::newRow("close during the tone")
        << "0:burst 300:shutdown" << 500 << 0 << 180 << "key@0 on@10 unkey@300 off@310" << "210-300" << none;
    QTest::newRow("close during the tail")
        << "0:burst 750:shutdown" << 500 << 0 << 180 << "key@0 on@10 unkey@750 off@760" << "210-710" << none;
    QTest::newRow("close during a sequence")
        << "0:sequence:123 400:shutdown" << 100 << 0 << 180 << "key@0 on@10 unkey@400 off@410" << "210-310 360-400" << none;
    // The automatic identification (text "E", one dot) follows a word's gap after the last signal, before the key
    // goes; a stop of the transmission still lets it follow, a stop during it ends it. (Its last millisecond is
    // the zero its fall ends on.)
    QTest::newRow("identification follows a sequence before the release")
        << "0:identify:E 0:sequence:123" << 100 << 0 << 180 << "key@0 on@10 unkey@910 off@920"
        << "210-310 360-460 510-610 778-801" << none;
    QTest::newRow("identification under the sub-tone, then its turn-off")
        << "0:identify:E 0:subtone 0:sequence:123" << 100 << 0 << 180 << "key@0 on@10 unkey@1090 off@1100"
        << "210-981" << none;
    QTest::newRow("once identified, not again within its minutes")
        << "0:identify:E 0:burst 1000:burst" << 200 << 0 << 180
        << "key@0 on@10 unkey@710 off@720 key@1000 on@1010 unkey@1510 off@1520" << "210-410 578-601 1210-1410" << none;
    QTest::newRow("a stopped tone is still identified, the key held")
        << "0:identify:E 0:burst 400:toggle" << 0 << 0 << 180 << "key@0 on@10 unkey@710 off@720"
        << "210-400 578-601" << none;
    QTest::newRow("a stop during the identification ends it")
        << "0:identify:TTTTT 0:burst 700:toggle" << 200 << 0 << 180 << "key@0 on@10 unkey@810 off@820"
        << "210-410 578-649" << none;
    QTest::newRow("no method: the line is never asked")
        << "0:no_method 0:burst" << 500 << 0 << 180 << "" << "0-500" << none;
    // clang-format on
}

void KeyingTest::keyAroundPlaybacks() {
    QFETCH(QString, script);
    QFETCH(int, lengthMs);
    QFETCH(int, latencyMs);
    QFETCH(int, timeoutS);
    QFETCH(QString, message);
    KeyingRig rig;
    QSignalSpy keyed(&rig.session, &ToneSession::transmitterKeyedChanged);
    QSignalSpy onAir(&rig.session, &ToneSession::onAirChanged);
    rig.session.setToneLength(lengthMs);
    rig.session.setSpacing(50);
    rig.session.setKeyTiming(200, 100, timeoutS);
    rig.fakes.stream.latency = latencyMs * kNsPerMs;
    for (const QString& item : script.split(u' ')) {
        const qsizetype colon = item.indexOf(u':');
        rig.script.emplace(item.left(colon).toLongLong(), item.mid(colon + 1).replace(u'_', u' '));
    }
    rig.run(2500);

    QTEST(rig.keying.join(u' '), "keying");
    QTEST(rig.sounded(), "sounded");
    QCOMPARE(rig.messages().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(rig.messages().front().startsWith(message), qPrintable(rig.messages().front()));
    QCOMPARE(changes<bool>(keyed), keyedByAnswers(rig.keying));
    // The on-air state changes once per change: on and off in turn, off at the end.
    const QList<bool> airs = changes<bool>(onAir);
    for (qsizetype i = 0; i < airs.size(); ++i)
        QCOMPARE(airs.at(i), i % 2 == 0);
    QCOMPARE(airs.size() % 2, 0);
    QVERIFY(!rig.session.transmitterKey()->keyed());
    QVERIFY(!rig.session.onAir());
    QVERIFY(!rig.session.waitingForKey());
}

// The automatic identification every minute: not within the minute after the last one sent whole, again after it.
void KeyingTest::identificationIsDueAgainAfterItsMinutes() {
    KeyingRig rig;
    rig.session.setToneLength(200);
    for (const auto& [ms, action] : {std::pair{0, "identify:E"}, {0, "burst"}, {30000, "burst"}, {61000, "burst"}})
        rig.script.emplace(ms, QString::fromLatin1(action));
    rig.run(62000);
    QCOMPARE(rig.sounded(), QStringLiteral("210-410 578-601 30210-30410 61210-61410 61578-61601"));
    QVERIFY(rig.session.lastIdentificationNs() > 61000 * kNsPerMs);
    QVERIFY(!rig.session.transmitterKey()->keyed());
}

// The playback handed over when the key is on begins with silence: the lead-in from the moment the port
// took the key, less what the stream's latency already adds, never below none.
void KeyingTest::leadInIsSilenceAtThePlaybacksHead_data() {
    QTest::addColumn<int>("leadInMs");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("keyedAgoMs"); // when the port took the key, before its answer came
    QTest::addColumn<int>("silentFrames");
    QTest::newRow("200 ms") << 200 << 0 << 0 << int(framesOfMs(200));
    QTest::newRow("key taken 5 ms before its answer") << 200 << 0 << 5 << int(framesOfMs(195));
    QTest::newRow("latency counts toward it") << 200 << 150 << 0 << int(framesOfMs(50));
    QTest::newRow("latency longer than it") << 100 << 300 << 0 << 0;
    QTest::newRow("none") << 0 << 0 << 0 << 0;
}

void KeyingTest::leadInIsSilenceAtThePlaybacksHead() {
    QFETCH(int, leadInMs);
    QFETCH(int, latencyMs);
    QFETCH(int, keyedAgoMs);
    QFETCH(int, silentFrames);
    KeyingRig rig;
    rig.session.setKeyTiming(leadInMs, 100, 180);
    rig.fakes.stream.latency = latencyMs * kNsPerMs;
    rig.session.playBurst();
    QCOMPARE(rig.line.requests, std::vector<bool>{true});
    QVERIFY(rig.session.waitingForKey());
    QCOMPARE(soundingFrames(play(rig.fakes, 30)), 0);
    rig.line.answer(true, (rig.fakes.timers.now() - keyedAgoMs) * kNsPerMs);
    settle();
    QVERIFY(!rig.session.waitingForKey());
    // The first sample of a sine is 0: the first sounding frame is the one after the lead-in.
    QCOMPARE(firstSoundingFrame(play(rig.fakes, 500)), silentFrames + 1);
}

QTEST_GUILESS_MAIN(KeyingTest)
#include "KeyingTest.moc"
