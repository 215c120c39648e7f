// The one on-air state: on from a tone's open until its close, and through a whole sequence, keys and
// spacings included; one signal per change, whichever way the tone or the sequence ends.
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
    void failedOpenNeverGoesOnAir();
    void deviceFailureEndsTheTransmission_data();
    void deviceFailureEndsTheTransmission();
    void sequenceStaysOnAirBetweenKeys();
    void levelRestartStaysOnAir();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

// However a single tone ends (Stop, its length, the device lost, the session shut down), the state goes on
// once when the device is opened and off once when it has closed.
void OnAirTest::singleToneEnds_data() {
    QTest::addColumn<QString>("end");
    for (const char* end : {"stop", "length", "device lost", "shutdown"}) QTest::newRow(end) << QString::fromLatin1(end);
}

void OnAirTest::singleToneEnds() {
    QFETCH(QString, end);
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy playing(&session(), &ToneSession::playingChanged);
    session().setToneLength(end == QLatin1String("length") ? 200 : 0);
    session().playBurst();
    QVERIFY(session().onAir()); // from the open, before the device reports it
    settle();
    QCOMPARE(changes<bool>(playing), QList<bool>{true});

    if (end == QLatin1String("stop")) {
        session().toggle();
    } else if (end == QLatin1String("length")) {
        QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    } else if (end == QLatin1String("device lost")) {
        fakes().device.loseDevice(1);
    } else {
        session().shutdown();
    }
    settle();
    QVERIFY(!session().onAir());
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
    QCOMPARE(changes<bool>(playing), (QList<bool>{true, false}));
}

void OnAirTest::failedOpenNeverGoesOnAir() {
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    fakes().device.openResult = kDeviceErrorBadFormat;
    session().playBurst();
    settle();
    QVERIFY(!session().onAir());
    QCOMPARE(onAir.count(), 0);
    QCOMPARE(fakes().messages.shown.size(), 1);
}

// A device that refuses to open, or is lost mid-tone, ends what was playing with one message: the tone
// length does not start the tone again, and a sequence does not go on key after key.
void OnAirTest::deviceFailureEndsTheTransmission_data() {
    QTest::addColumn<QString>("keys"); // empty: a single timed tone
    QTest::addColumn<bool>("lost");    // lost after the first open, else every open refused
    QTest::addColumn<int>("opens");
    QTest::newRow("tone refused") << QString() << false << 0;
    QTest::newRow("sequence refused") << QStringLiteral("123") << false << 0;
    QTest::newRow("tone lost") << QString() << true << 1;
    QTest::newRow("sequence lost") << QStringLiteral("123") << true << 1;
}

void OnAirTest::deviceFailureEndsTheTransmission() {
    QFETCH(QString, keys);
    QFETCH(bool, lost);
    session().setToneLength(200);
    if (!lost) fakes().device.openResult = kDeviceErrorNoDriver;
    fakes().device.autoOpen = true;
    Autopilot pilot(session(), fakes());
    pilot.script = [&] {
        if (lost && fakes().device.isOpen && fakes().device.opens == 1) fakes().device.loseDevice(kDeviceErrorNoDriver);
    };
    if (keys.isEmpty()) {
        session().playBurst();
        settle();
        if (lost) fakes().device.loseDevice(kDeviceErrorNoDriver);
        settle();
    } else {
        session().setRecordedKeys(keys);
        session().setPresetsShown(false);
        session().playSequence();
    }
    settle();
    QVERIFY(!pilot.gaveUp);
    QVERIFY(!session().toneLengthTimer()->enabled());
    // Nothing is left to start it again, whatever elapses.
    for (int i = 0; i < 5 && elapse(fakes(), session().spacingTimer()); ++i) {
    }
    QTEST(fakes().device.opens, "opens");
    QCOMPARE(fakes().messages.shown.size(), 1);
    QVERIFY(!session().onAir());
}

// A sequence keeps the state on from its start to its end, through the keys' closes and the spacings.
void OnAirTest::sequenceStaysOnAirBetweenKeys() {
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    QSignalSpy running(&session(), &ToneSession::sequenceRunningChanged);
    session().setToneLength(100);
    session().setSpacing(50);
    session().setRecordedKeys(QStringLiteral("123"));
    Autopilot pilot(session(), fakes());
    int offWhileRunning = 0;
    QObject watch;
    connect(&session(), &ToneSession::onAirChanged, &watch, [&](bool on) {
        if (!on && session().sequenceRunning()) ++offWhileRunning;
    });
    session().playSequence();
    QVERIFY(!pilot.gaveUp);
    QCOMPARE(changes<bool>(running), (QList<bool>{true, false}));
    // The player is done when it has handed over its last key; the state holds until that tone ends.
    QVERIFY(session().onAir());
    QVERIFY(elapse(fakes(), session().toneLengthTimer()));
    QVERIFY(!session().onAir());
    QCOMPARE(fakes().device.opens, 3);
    QCOMPARE(session().recordedKeys(), QStringLiteral("123"));
    QCOMPARE(offWhileRunning, 0);
    QCOMPARE(changes<bool>(onAir), (QList<bool>{true, false}));
}

// A level change's restart closes and reopens the device: the tone goes on, and so does the state.
void OnAirTest::levelRestartStaysOnAir() {
    session().playBurst();
    settle();
    QSignalSpy onAir(&session(), &ToneSession::onAirChanged);
    session().setLeftLevel(12);
    session().applyLevels();
    settle();
    QCOMPARE(fakes().device.opens, 2);
    QVERIFY(session().output().playing);
    QVERIFY(session().onAir());
    QCOMPARE(onAir.count(), 0); // a transmitter keyed by it is not released for the restart

    // Stop pressed while a restart waits for the close: off once, and nothing reopens.
    session().setLeftLevel(18);
    fakes().device.beforeClose = [this] { session().toggle(); };
    session().applyLevels();
    settle();
    QCOMPARE(fakes().device.opens, 2);
    QVERIFY(!session().onAir());
    QCOMPARE(changes<bool>(onAir), QList<bool>{false});
}

QTEST_GUILESS_MAIN(OnAirTest)
#include "OnAirTest.moc"
