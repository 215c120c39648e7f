// Where the session places each start and end of a tone on the sound device: a timed edge at its due time
// however late its timer fires, an edge the user makes at the moment of the call.
#include "tests/support/SessionDriving.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStartMs = 1000; // the test's clock when the first tone starts

// Edges in ms from the first start, "start stop start stop ...".
QString edges(const FakeAudioOutput& device) {
    QStringList out;
    for (std::size_t i = 0; i < device.starts.size(); ++i) {
        out << QString::number(device.starts[i] / kMs - kStartMs);
        if (i < device.stops.size()) out << QString::number(device.stops[i] / kMs - kStartMs);
    }
    return out.join(u' ');
}
} // namespace

class EdgePlacementTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        t_ = std::make_unique<SessionUnderTest>();
        fakes().timers.setNow(kStartMs);
    }
    void cleanup() { t_.reset(); }
    void lateTimersMoveNoEdge_data();
    void lateTimersMoveNoEdge();
    void userEdgesLandAtTheCall();

  private:
    ToneSession& session() { return t_->session; }
    SessionFakes& fakes() { return *t_->fakes; }
    std::unique_ptr<SessionUnderTest> t_;
};

// A sequence of three keys at 40 ms tones and 40 ms spacing, and a single 100 ms tone restarted by a level
// change halfway: each timer fires on time or late, and every edge stays where it was due.
void EdgePlacementTest::lateTimersMoveNoEdge_data() {
    QTest::addColumn<bool>("sequence");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<QString>("expected");
    for (int late : {0, 1, 20, 500}) {
        QTest::addRow("sequence, timers %d ms late", late) << true << late << "0 40 80 120 160 200";
        QTest::addRow("restarted tone, timer %d ms late", late) << false << late << "0 50 50 100";
    }
}

void EdgePlacementTest::lateTimersMoveNoEdge() {
    QFETCH(bool, sequence);
    QFETCH(int, lateMs);
    QFETCH(QString, expected);
    if (sequence) {
        session().setToneLength(40);
        session().setSpacing(40);
        session().setRecordedKeys(QStringLiteral("123"));
        Autopilot pilot(session(), fakes());
        pilot.lateMs = lateMs;
        session().playSequence();
        QVERIFY(!pilot.gaveUp);
        fakes().timers.setNow(fakes().timers.now() + lateMs);
        QVERIFY(elapse(fakes(), session().toneLengthTimer())); // the last key's length
    } else {
        session().setToneLength(100);
        session().playBurst();
        settle();
        fakes().timers.setNow(kStartMs + 50);
        session().setLeftLevel(12);
        session().applyLevels(); // closes and reopens the device now
        settle();
        const FakeTimerService::Event* length = fakes().timers.find(session().toneLengthTimer()->eventId());
        QVERIFY(length);
        fakes().timers.setNow(length->dueMs + lateMs);
        QVERIFY(fakes().timers.fire(length->id));
        settle();
    }
    QVERIFY(!session().output().playing);
    QCOMPARE(edges(fakes().device), expected);
}

// Start, Stop and a typed key are placed where the user made them.
void EdgePlacementTest::userEdgesLandAtTheCall() {
    session().setToneLength(0);
    session().playBurst();
    settle();
    fakes().timers.setNow(kStartMs + 1234);
    session().toggle();
    settle();
    fakes().timers.setNow(kStartMs + 2000);
    session().keyTyped(u'5');
    settle();
    fakes().timers.setNow(kStartMs + 2345);
    session().toggle();
    settle();
    QCOMPARE(edges(fakes().device), QStringLiteral("0 1234 2000 2345"));
}

QTEST_GUILESS_MAIN(EdgePlacementTest)
#include "EdgePlacementTest.moc"
