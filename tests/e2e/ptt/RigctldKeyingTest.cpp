// The keying ports against a real rigctld: the key reaches the rig and comes off again, opening forces
// it off, closing releases it, a rigctld that goes away is noticed while keyed, and the keying thread
// answers every request once, in order. These run under ThreadSanitizer too (scripts/test-sanitizers).
#include "tests/e2e/ptt/RigctldProcess.h"
#include "ptt/HamlibPttPort.h"
#include "ptt/KeyingThread.h"
#include "ptt/SerialLinePttPort.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

PttMethod methodOf(const QString& text) {
    const auto method = parsePttMethod(text);
    EXPECT_TRUE(method);
    return method.value_or(PttMethod{});
}

class RigctldKeying : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_.running()) << "rigctld did not start"; }
    RigctldProcess rig_;
};

TEST_F(RigctldKeying, PortKeysAndReleasesTheRig) {
    ASSERT_TRUE(rig_.setKeyed(true)); // left keyed by someone else
    HamlibPttPort port(methodOf(rig_.method()));
    ASSERT_TRUE(port.open()) << port.errorText().toStdString();
    EXPECT_EQ(rig_.keyed(), false) << "opening forces the key off";

    ASSERT_TRUE(port.key()) << port.errorText().toStdString();
    EXPECT_EQ(rig_.keyed(), true);
    bool keyed = false;
    ASSERT_TRUE(port.readState(keyed));
    EXPECT_TRUE(keyed);

    ASSERT_TRUE(port.unkey());
    EXPECT_EQ(rig_.keyed(), false);

    ASSERT_TRUE(port.key());
    port.close(); // rigctld keeps a key when its client goes: the close releases it first
    EXPECT_EQ(rig_.keyed(), false);
}

// Keys the line, as often as the port fails to open (at most three times); whether the key came on.
// Hamlib waits only half a second for rigctld's answer to its first exchange, which a loaded machine
// can miss: the line reports the port as failed and opens it again at the next key. A failure of the
// key itself is no such retry.
bool keyOn(KeyingThread& line, QSignalSpy& answered) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        line.requestKey(true);
        if (!answered.wait(20000)) return false;
        const QList<QVariant> answer = answered.last();
        EXPECT_TRUE(answer.at(0).toBool());
        if (answer.at(1).toBool()) return true;
        const QString error = answer.at(3).toString();
        if (!error.startsWith(u"open:")) {
            ADD_FAILURE() << "the key failed: " << error.toStdString();
            return false;
        }
    }
    return false;
}

TEST_F(RigctldKeying, ThreadAnswersAndNoticesALostRig) {
    KeyingThread line;
    QSignalSpy answered(&line, &KeyingLine::keyAnswered);
    QSignalSpy lost(&line, &KeyingLine::lost);
    QSignalSpy portFailed(&line, &KeyingThread::portFailed);
    line.setMethod(methodOf(rig_.method()));
    EXPECT_TRUE(line.keys());

    ASSERT_TRUE(keyOn(line, answered));
    EXPECT_EQ(rig_.keyed(), true);
    // Only the opening may have failed, each time reported once.
    const qsizetype openFailures = portFailed.count();
    for (const QList<QVariant>& failure : portFailed)
        EXPECT_TRUE(failure.at(0).toString().startsWith(u"open:")) << failure.at(0).toString().toStdString();

    line.requestKey(false);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(answered.last().at(0).toBool(), false);
    EXPECT_EQ(answered.last().at(1).toBool(), true) << answered.last().at(3).toString().toStdString();
    EXPECT_EQ(rig_.keyed(), false);

    line.requestKey(true);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(answered.last().at(1).toBool(), true) << answered.last().at(3).toString().toStdString();
    const qsizetype answers = answered.count();
    rig_.kill();
    ASSERT_TRUE(lost.wait(10000)) << "a rigctld gone while keyed is noticed";
    EXPECT_FALSE(lost.at(0).at(0).toString().isEmpty());
    // Once: the line stops asking after the loss (it asks twice a second while keyed), and the loss is
    // no port failure nor a key answer.
    QTest::qWait(1500);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(portFailed.count(), openFailures);
    EXPECT_EQ(answered.count(), answers);
}

// Requests in flight cross to the keying thread and back each answered once, in order; the end serves
// what was asked before it, a test key among it, and leaves the rig released.
TEST_F(RigctldKeying, ThreadAnswersEveryRequestOnceInOrder) {
    KeyingThread line;
    QSignalSpy answered(&line, &KeyingLine::keyAnswered);
    QSignalSpy tested(&line, &KeyingLine::testAnswered);
    const PttMethod method = methodOf(rig_.method());
    line.setMethod(method);
    ASSERT_TRUE(keyOn(line, answered));
    answered.clear();

    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) line.requestKey(i % 2 == 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() >= kRequests; }, 30000)) << answered.count();
    EXPECT_EQ(answered.count(), kRequests);
    for (int i = 0; i < answered.count(); ++i) {
        EXPECT_EQ(answered.at(i).at(0).toBool(), i % 2 == 1) << i;
        EXPECT_TRUE(answered.at(i).at(1).toBool())
            << i << ": " << answered.at(i).at(3).toString().toStdString();
        if (i > 0) {
            EXPECT_GE(answered.at(i).at(2).toLongLong(), answered.at(i - 1).at(2).toLongLong()) << i;
        }
    }
    EXPECT_EQ(rig_.keyed(), true);

    // The test key closes the port in use and opens it again; opening may fail on a loaded machine as
    // in keyOn, nothing else may.
    const auto openedOrOpenFailed = [](bool ok, const QString& error) {
        return ok || error.startsWith(u"open:");
    };
    line.testKey(method, 20);
    line.requestKey(false);
    line.requestKey(true);
    line.shutdown(20000); // a port slow to open must not end the wait here
    EXPECT_EQ(rig_.keyed(), false) << "the end releases the key";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tested.count() == 1 && answered.count() == kRequests + 2; }, 5000));
    const QString testText = tested.at(0).at(1).toString();
    EXPECT_TRUE(tested.at(0).at(0).toBool() ? testText.contains(u"keyed for 20 ms")
                                            : testText.startsWith(u"open:"))
        << testText.toStdString();
    for (int i = kRequests; i < kRequests + 2; ++i) {
        EXPECT_EQ(answered.at(i).at(0).toBool(), i == kRequests + 1);
        EXPECT_TRUE(openedOrOpenFailed(answered.at(i).at(1).toBool(), answered.at(i).at(3).toString()))
            << answered.at(i).at(3).toString().toStdString();
    }
    line.requestKey(true); // after the end: nothing keys, nothing answers
    QTest::qWait(100);
    EXPECT_EQ(answered.count(), kRequests + 2);
    EXPECT_EQ(rig_.keyed(), false);
}

} // namespace

// Ports that cannot be opened say why, in the system's or Hamlib's words.
TEST(KeyingPortErrors, OpenFailuresAreExplained) {
    const int nothingListens = freeLocalPort();
    HamlibPttPort rigctld(methodOf(QStringLiteral("rigctld:127.0.0.1:%1").arg(nothingListens)));
    EXPECT_FALSE(rigctld.open());
    EXPECT_FALSE(rigctld.errorText().isEmpty());

    HamlibPttPort rts(methodOf(QStringLiteral("rts:/nonexistent/ttyUSB9")));
    EXPECT_FALSE(rts.open());
    EXPECT_FALSE(rts.errorText().isEmpty());

    SerialLinePttPort inverted(QStringLiteral("/nonexistent/ttyUSB9"), SerialLinePttPort::Line::Rts);
    EXPECT_FALSE(inverted.open());
    EXPECT_TRUE(inverted.errorText().contains(u"/nonexistent/ttyUSB9")) << inverted.errorText().toStdString();
    EXPECT_TRUE(inverted.errorText().contains(u"No such file")) << inverted.errorText().toStdString();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
