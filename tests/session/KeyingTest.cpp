// The transmitter's key around the playbacks, on the scripted device, the fake timers and a keying line
// that answers 10 ms after each request: lead-in before the first sample, tail after the last, one key
// for a whole sequence, a retrigger inside the tail, the time-out, failures, and the program closing
// at every stage. Each row is a script of actions at moments on the test's clock; what the line was
// asked and when, and where each tone sounded, are compared as text.
#include "tests/support/FakeKeyingLine.h"
#include "tests/support/SessionDriving.h"
#include "session/TransmitterKey.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kAnswerDelayMs = 10;

QString ms(EdgeNs ns) { return ns == kEdgeNow ? QStringLiteral("now") : QString::number(ns / kNsPerMs); }

// A session with a keying line, and time that moves from one event to the next: a scripted action, the
// line's answer, or the earliest timer.
struct KeyingRig {
    FakeAudioOutput device;
    FakeTimerService timers;
    RecordingMessages messages;
    FakeKeyingLine line;
    ToneSession session{SessionServices{device, timers, messages, &line}};
    std::multimap<std::int64_t, QString> script; // ms → action
    std::deque<std::int64_t> answersDue;
    bool failNextKey = false;
    QStringList keying; // "key@0", "on@10", "unkey@810", "off@820", "failed@10"
    QTimer tick;
    // Actions run from a timer of their own: the sequence player's wait then serves the tick.
    QTimer actionTimer;
    QString action;
    // Set while an action other than a sequence runs: a stop's wait for the device takes no time.
    bool holdTime = false;
    QEventLoop loop;
    int turns = 0;

    KeyingRig() {
        session.applyLevels();
        line.onRequest = [this](bool on) {
            keying << QStringLiteral("%1@%2").arg(on ? "key" : "unkey", QString::number(timers.now()));
            answersDue.push_back(timers.now() + kAnswerDelayMs);
        };
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [this] { step(); });
        actionTimer.setInterval(0);
        actionTimer.setSingleShot(true);
        QObject::connect(&actionTimer, &QTimer::timeout, [this] { act(std::exchange(action, QString())); });
    }

    void run() {
        tick.start();
        loop.exec();
        tick.stop();
    }

    void step() {
        if (++turns > 2000) return finish();
        if (!action.isEmpty() || holdTime) return; // an action not yet taken, or under way
        settle(); // what the last action posted happens now, before time moves on
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        int kind = 0; // 1 action, 2 answer, 3 timer
        if (!script.empty()) next = script.begin()->first, kind = 1;
        if (!answersDue.empty() && answersDue.front() < next) next = answersDue.front(), kind = 2;
        const FakeTimerService::Event* timer = nullptr;
        for (const FakeTimerService::Event& e : timers.pending())
            if (!timer || e.dueMs < timer->dueMs) timer = &e;
        if (timer && timer->dueMs < next) next = timer->dueMs, kind = 3;
        if (kind == 0) return finish();
        timers.setNow(std::max(timers.now(), next));
        if (kind == 1) {
            action = script.begin()->second;
            script.erase(script.begin());
            actionTimer.start();
            return;
        } else if (kind == 2) {
            answersDue.pop_front();
            const bool on = line.pending.front();
            const bool ok = !(on && std::exchange(failNextKey, false));
            keying << QStringLiteral("%1@%2").arg(ok ? (on ? "on" : "off") : "failed", QString::number(timers.now()));
            line.answer(ok, timers.now() * kNsPerMs);
        } else {
            timers.fire(timer->id);
        }
        settle();
    }

    void finish() {
        tick.stop();
        loop.quit();
    }

    void act(const QString& action) {
        holdTime = !action.startsWith(u"sequence:");
        actOn(action);
        holdTime = false;
    }

    void actOn(const QString& action) {
        if (action == u"burst") session.playBurst();
        else if (action == u"toggle") session.toggle();
        else if (action == u"shutdown") session.shutdown();
        else if (action == u"lose") line.loseKey(QStringLiteral("rigctld went away"));
        else if (action == u"fail") failNextKey = true;
        else if (action == u"device lost") device.loseDevice(kDeviceErrorNoDriver);
        else if (action == u"device refuses") device.openResult = kDeviceErrorBusy;
        else if (action.startsWith(u"sequence:")) {
            session.setRecordedKeys(action.mid(9));
            session.setPresetsShown(false);
            session.playSequence();
        }
    }

    // Where each tone sounded, as "start-stop" in ms.
    QString sounded() const {
        QStringList spans;
        for (std::size_t i = 0; i < device.starts.size(); ++i)
            spans << ms(device.starts[i]) + u'-' + (i < device.stops.size() ? ms(device.stops[i]) : QStringLiteral("?"));
        return spans.join(u' ');
    }
};
} // namespace

class KeyingTest : public QObject {
    Q_OBJECT
  private slots:
    void keyAroundPlaybacks_data();
    void keyAroundPlaybacks();
    void noMethodPlaysAtOnce();
    void indicatorFollowsTheKey();
};

void KeyingTest::keyAroundPlaybacks_data() {
    QTest::addColumn<QString>("script");  // "ms:action ms:action ..."
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<int>("soundDelayMs"); // the least; the most is twice that
    QTest::addColumn<int>("timeoutS");
    QTest::addColumn<QString>("keying");
    QTest::addColumn<QString>("sounded");
    QTest::addColumn<int>("messages");
    // Lead-in 200 ms, tail 100 ms, spacing 50 ms throughout.
    QTest::newRow("lead-in before the first sample, tail after the last")
        << "0:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@810 off@820" << "210-710" << 0;
    QTest::newRow("counted from the sound, not the edge")
        << "0:burst" << 500 << 150 << 180 << "key@0 on@10 unkey@960 off@970" << "60-560" << 0;
    QTest::newRow("one key for a whole sequence")
        << "0:sequence:123" << 100 << 0 << 180 << "key@0 on@10 unkey@710 off@720" << "210-310 360-460 510-610" << 0;
    QTest::newRow("a tone started inside the tail keeps the key")
        << "0:burst 770:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@1370 off@1380" << "210-710 770-1270" << 0;
    QTest::newRow("a tone after the tail keys again")
        << "0:burst 900:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@810 off@820 key@900 on@910 unkey@1710 off@1720"
        << "210-710 1110-1610" << 0;
    QTest::newRow("time-out stops the tone and releases at once")
        << "0:burst" << 0 << 0 << 1 << "key@0 on@10 unkey@1010 off@1020" << "210-1010" << 1;
    QTest::newRow("time-out ends a sequence")
        << "0:sequence:1234567890" << 100 << 0 << 1 << "key@0 on@10 unkey@1010 off@1020"
        << "210-310 360-460 510-610 660-760 810-910 960-1010" << 1;
    QTest::newRow("key lost mid-tone stops it, one message")
        << "0:burst 300:lose" << 500 << 0 << 180 << "key@0 on@10 unkey@300 off@310" << "210-300" << 1;
    QTest::newRow("key fails: nothing sounds, one message")
        << "0:fail 0:burst" << 500 << 0 << 180 << "key@0 failed@10" << "" << 1;
    QTest::newRow("key fails for a sequence: it ends, one message")
        << "0:fail 0:sequence:123" << 100 << 0 << 180 << "key@0 failed@10" << "" << 1;
    QTest::newRow("device lost mid-tone: released at once")
        << "0:burst 300:device_lost" << 500 << 0 << 180 << "key@0 on@10 unkey@300 off@310" << "210-now" << 1;
    QTest::newRow("device refuses: released at once")
        << "0:device_refuses 0:burst" << 500 << 0 << 180 << "key@0 on@10 unkey@10 off@20" << "" << 1;
    QTest::newRow("stop pressed during the lead-in")
        << "0:burst 5:toggle" << 500 << 0 << 180 << "key@0 on@10 unkey@10 off@20" << "" << 0;
    QTest::newRow("close during the lead-in") << "0:burst 5:shutdown" << 500 << 0 << 180
                                              << "key@0 on@10 unkey@10 off@20" << "" << 0;
    QTest::newRow("close during the tone") << "0:burst 300:shutdown" << 500 << 0 << 180
                                           << "key@0 on@10 unkey@300 off@310" << "210-300" << 0;
    QTest::newRow("close during the tail") << "0:burst 750:shutdown" << 500 << 0 << 180
                                           << "key@0 on@10 unkey@750 off@760" << "210-710" << 0;
    QTest::newRow("close during a sequence") << "0:sequence:123 400:shutdown" << 100 << 0 << 180
                                             << "key@0 on@10 unkey@400 off@410" << "210-310 360-400" << 0;
}

void KeyingTest::keyAroundPlaybacks() {
    QFETCH(QString, script);
    QFETCH(int, lengthMs);
    QFETCH(int, soundDelayMs);
    QFETCH(int, timeoutS);
    KeyingRig rig;
    rig.session.setToneLength(lengthMs);
    rig.session.setSpacing(50);
    // The sound leaves the device between the two delays: the lead-in counts from the earlier, the tail
    // from the later.
    rig.device.soundDelayLeast = soundDelayMs * kNsPerMs;
    rig.device.soundDelayMost = 2 * soundDelayMs * kNsPerMs;
    TransmitterKey* key = rig.session.transmitterKey();
    QVERIFY(key);
    key->setLeadInMs(200);
    key->setTailMs(100);
    key->setTimeoutS(timeoutS);
    for (const QString& item : script.split(u' ')) {
        const qsizetype colon = item.indexOf(u':');
        rig.script.emplace(item.left(colon).toLongLong(), item.mid(colon + 1).replace(u'_', u' '));
    }
    rig.run();

    QTEST(rig.keying.join(u' '), "keying");
    QTEST(rig.sounded(), "sounded");
    QTEST(static_cast<int>(rig.messages.shown.size()), "messages");
    QVERIFY(!key->keyed());
    QVERIFY(!rig.session.onAir());
    QVERIFY(!rig.session.waitingForKey());
    // A keying failure names the method.
    for (const QString& shown : rig.messages.shown)
        if (shown.contains(u"keying failed")) QVERIFY2(shown.contains(rig.line.methodText()), qPrintable(shown));
}

// Without a method the line is never asked and a tone starts at the press.
void KeyingTest::noMethodPlaysAtOnce() {
    KeyingRig rig;
    rig.line.setMethod(PttMethod{});
    rig.session.setToneLength(500);
    rig.script.emplace(0, QStringLiteral("burst"));
    rig.run();
    QCOMPARE(rig.keying, QStringList());
    QCOMPARE(rig.sounded(), QStringLiteral("0-500"));
}

void KeyingTest::indicatorFollowsTheKey() {
    KeyingRig rig;
    QSignalSpy keyed(&rig.session, &ToneSession::transmitterKeyedChanged);
    rig.session.setToneLength(500);
    rig.script.emplace(0, QStringLiteral("burst"));
    rig.run();
    QCOMPARE(changes<bool>(keyed), (QList<bool>{true, false}));
}

QTEST_GUILESS_MAIN(KeyingTest)
#include "KeyingTest.moc"
