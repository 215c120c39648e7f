// The window keying a real rigctld around its tones on the real sound path: keyed while a tone plays and
// released after it, the automatic identification sent after a sequence within the same key-up, a rigctld that goes away mid-tone stops the tone with one message, closing the window
// while keyed releases the key, and a Start that finds no sound server or no sink is told once and never
// keys the transmitter.
#include "../device/DeviceTestSupport.h"
#include "../device/PulseTestServer.h"
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "audio/device/PulseSoundCards.h"
#include "audio/device/PulseStream.h"
#include "audio/engine/SoundEngine.h"
#include "ptt/KeyingThread.h"
#include "session/ToneSession.h"
#include "session/TransmitterKey.h"
#include "tests/e2e/ptt/RigctldProcess.h"
#include "tests/support/SessionFakes.h"
#include "tests/support/WindowControls.h"
#include "timer/TimerService.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The program's parts as main() puts them together, keyed through `rig`.
struct KeyedWindow {
    explicit KeyedWindow(const RigctldProcess& rig, PulseStreamConfig config = {}) : stream{engine, config} {
        session.setKeyingMethod(*parsePttMethod(rig.method()));
        form.settingsDir = settingsDir.path();
        form.show();
    }
    QTemporaryDir settingsDir;
    SoundEngine engine;
    PulseStream stream;
    PulseSoundCards soundCards{stream};
    RecordingMessages messages;
    KeyingThread keying;
    ToneSession session{SessionServices{stream, defaultTimerService(), messages, &keying}};
    MainWindow form{WindowServices{session, messages, soundCards}};
};

// Asks rigctld for the rig's key over a connection of its own, as fast as it answers, from a thread of its
// own: whatever the window's thread does, a key that goes on even for a moment is seen.
class KeyWatch {
  public:
    explicit KeyWatch(int port) : thread_([this, port] { watch(port); }) {}
    ~KeyWatch() {
        stop_ = true;
        thread_.join();
    }
    bool everKeyed() const { return keyed_; }
    int answers() const { return answers_; }

  private:
    void watch(int port) {
        while (!stop_) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            timeval timeout{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                std::string line;
                while (!stop_ && ::send(fd, "t\n", 2, MSG_NOSIGNAL) == 2) {
                    line.clear();
                    char c = 0;
                    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
                    if (c != '\n') break;
                    ++answers_;
                    if (line == "1") keyed_ = true;
                    std::this_thread::sleep_for(2ms);
                }
            }
            ::close(fd);
            std::this_thread::sleep_for(10ms);
        }
    }
    std::atomic<bool> stop_{false}, keyed_{false};
    std::atomic<int> answers_{0};
    std::thread thread_;
};

class WindowKeying : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_.running()) << "rigctld did not start"; }
    RigctldProcess rig_;
};

TEST_F(WindowKeying, KeyedWhileATonePlaysAndReleasedAfterIt) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    KeyedWindow w(rig_);
    QSignalSpy keyed(&w.session, &ToneSession::transmitterKeyedChanged);
    controlsOf(w.form).toneLengthEdit->setValue(1500);
    w.form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.playing(); })) << "the tone did not start";
    EXPECT_EQ(rig_.keyed(), true);
    ASSERT_TRUE(waitUntil([&] { return !w.session.onAir(); }));
    ASSERT_TRUE(waitUntil([&] { return !w.session.transmitterKey()->keyed(); })) << "the key was not released";
    EXPECT_EQ(rig_.keyed(), false);
    ASSERT_EQ(keyed.count(), 2);
    EXPECT_TRUE(keyed.at(0).at(0).toBool());
    EXPECT_FALSE(keyed.at(1).at(0).toBool());
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join("; ").toStdString();
}

// A sequence with the automatic identification due: the keys, then the identification, then the release, in
// one key-up; multimon-ng reads both from what the sink played.
TEST_F(WindowKeying, AutomaticIdentificationFollowsASequenceBeforeTheKeyIsReleased) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("sequence.wav"));
    ASSERT_TRUE(capture.start());
    // A buffer that outlasts the stalls of a loaded machine: a dash broken by a moment of silence would read
    // as two dots.
    PulseStreamConfig steady;
    steady.latencyMs = 100;
    KeyedWindow w(rig_, steady);
    QStringList happened;
    QObject::connect(&w.session, &ToneSession::transmitterKeyedChanged, [&](bool keyed) {
        happened << (keyed ? "keyed" : "released");
        if (!keyed) {
            EXPECT_EQ(rig_.keyed(), false);
        }
    });
    QObject::connect(&w.session, &ToneSession::identifyingChanged, [&](bool identifying) {
        happened << (identifying ? "identifying" : "identified");
        EXPECT_EQ(rig_.keyed(), true) << "the rig was not keyed while identifying";
    });
    w.session.setCwText("DE F4XYZ");
    w.session.setCwWpm(30); // a dot of 40 ms
    controlsOf(w.form).toneLengthEdit->setValue(100);
    controlsOf(w.form).spacingEdit->setValue(100);
    w.session.setRecordedKeys("123");
    w.form.hidePresets();
    w.form.playSequence();
    ASSERT_TRUE(waitUntil([&] { return happened.contains("released"); }, 30s)) << happened.join(' ').toStdString();
    serveEventsFor(300ms);
    capture.stop();
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join("; ").toStdString();
    EXPECT_EQ(happened.join(' ').toStdString(), "keyed identifying identified released");
    EXPECT_TRUE(w.session.lastIdentificationNs().has_value());
    EXPECT_FALSE(w.session.identificationDue());
    EXPECT_EQ(multimonDecoded(dir.filePath("sequence.wav"), {"DTMF"}), "123");
    const std::string morse = multimonDecoded(dir.filePath("sequence.wav"), {"MORSE_CW", "-d", "40", "-g", "40"});
    // The keys before it are tones the CW reader takes for letters too.
    EXPECT_TRUE(morse.size() >= 7 && morse.substr(morse.size() - 7) == "DEF4XYZ") << morse;
}

TEST_F(WindowKeying, RigctldGoneMidToneStopsItWithOneMessage) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    KeyedWindow w(rig_);
    controlsOf(w.form).toneLengthEdit->setValue(0); // until stopped
    w.form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.playing(); }));
    rig_.kill();
    ASSERT_TRUE(waitUntil([&] { return !w.session.onAir(); }, 10s)) << "the tone went on";
    serveEventsFor(1500ms); // no second message follows
    EXPECT_FALSE(w.session.playing());
    ASSERT_EQ(w.messages.shown.size(), 1) << w.messages.shown.join("; ").toStdString();
    EXPECT_TRUE(w.messages.shown[0].contains("Transmitter keying failed (rigctld:127.0.0.1:"))
        << w.messages.shown[0].toStdString();
}

TEST_F(WindowKeying, ClosingTheWindowReleasesTheKey) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    {
        KeyedWindow w(rig_);
        controlsOf(w.form).toneLengthEdit->setValue(0);
        w.form.playBurst();
        ASSERT_TRUE(waitUntil([&] { return w.session.playing(); }));
        EXPECT_EQ(rig_.keyed(), true);
        w.form.close(); // the close path shuts the session down
        EXPECT_FALSE(w.session.playing());
        EXPECT_FALSE(w.session.onAir());
    } // the keying thread ends with the program: it releases and closes the port
    EXPECT_EQ(rig_.keyed(), false);
}

// Start with no sound to play on: told once why, nothing sounds, and the transmitter is never keyed (the
// key waits for the stream).
void startWithoutSound(const RigctldProcess& rig, const QString& told) {
    KeyWatch watch(rig.port());
    KeyedWindow w(rig);
    QSignalSpy keyed(&w.session, &ToneSession::transmitterKeyedChanged);
    controlsOf(w.form).toneLengthEdit->setValue(500);
    w.form.toggle();
    ASSERT_TRUE(waitUntil([&] { return !w.messages.shown.isEmpty(); }, 10s)) << "nothing was told";
    serveEventsFor(1500ms); // and nothing more
    ASSERT_EQ(w.messages.shown.size(), 1) << w.messages.shown.join("; ").toStdString();
    EXPECT_TRUE(w.messages.shown[0].startsWith(told)) << w.messages.shown[0].toStdString();
    EXPECT_FALSE(w.session.onAir());
    EXPECT_FALSE(w.session.busy());
    EXPECT_FALSE(w.session.playing());
    EXPECT_EQ(controlsOf(w.form).startButton->text(), "&Start");
    EXPECT_EQ(keyed.count(), 0);
    EXPECT_FALSE(w.session.transmitterKey()->keyed());
    EXPECT_GT(watch.answers(), 10) << "rigctld was not watched";
    EXPECT_FALSE(watch.everKeyed()) << "the rig was keyed";
    EXPECT_EQ(rig.keyed(), false);
    EXPECT_TRUE(w.form.close());
}

TEST_F(WindowKeying, StartWithoutASoundServerIsToldOnceAndNeverKeys) {
    QTemporaryDir dir;
    ScopedEnv noServer("PULSE_SERVER", "unix:" + dir.filePath("native").toStdString());
    startWithoutSound(rig_, "warning: Error on opening sound card\rno device driver present");
}

TEST_F(WindowKeying, StartOnAServerWithoutSinkIsToldOnceAndNeverKeys) {
    PulseTestServer server;
    if (!server.start(false)) {
        if (runningInCi()) FAIL() << "could not start a private PulseAudio server";
        GTEST_SKIP() << "could not start a private PulseAudio server";
    }
    startWithoutSound(rig_, "warning: Error on opening sound card\rno sound output");
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
