// The window keying a real rigctld around its tones on the real sound device: keyed while a tone plays and
// released after it, a rigctld that goes away mid-tone stops the tone with one message, and closing the
// window while keyed releases the key.
#include "../device/DeviceTestSupport.h"
#include "app/MainWindow.h"
#include "audio/device/RtAudioOutput.h"
#include "audio/device/RtAudioSoundCards.h"
#include "ptt/KeyingThread.h"
#include "session/ToneSession.h"
#include "session/TransmitterKey.h"
#include "tests/e2e/ptt/RigctldProcess.h"
#include "tests/support/SessionFakes.h"
#include "tests/support/WindowControls.h"
#include "app/SpinEdit.h"
#include "timer/TimerService.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's parts as main() puts them together, keyed through `rig`.
struct KeyedWindow {
    explicit KeyedWindow(const RigctldProcess& rig) {
        session.setKeyingMethod(*parsePttMethod(rig.method()));
        form.settingsDir = settingsDir.path();
        form.show();
    }
    QTemporaryDir settingsDir;
    RtAudioOutput device;
    RecordingMessages messages;
    KeyingThread keying;
    ToneSession session{SessionServices{device, defaultTimerService(), messages, &keying}};
    RtAudioSoundCards soundCards{device};
    MainWindow form{WindowServices{session, messages, soundCards}};
};

class WindowKeying : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_.running()) << "rigctld did not start"; }
    RigctldProcess rig_;
};

TEST_F(WindowKeying, KeyedWhileATonePlaysAndReleasedAfterIt) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    KeyedWindow w(rig_);
    QSignalSpy keyed(&w.session, &ToneSession::transmitterKeyedChanged);
    controlsOf(w.form).toneLengthEdit->setValue(1500);
    w.form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.output().playing; })) << "the tone did not start";
    EXPECT_EQ(rig_.keyed(), true);
    ASSERT_TRUE(waitUntil([&] { return !w.session.onAir(); }));
    ASSERT_TRUE(waitUntil([&] { return !w.session.transmitterKey()->keyed(); })) << "the key was not released";
    EXPECT_EQ(rig_.keyed(), false);
    ASSERT_EQ(keyed.count(), 2);
    EXPECT_TRUE(keyed.at(0).at(0).toBool());
    EXPECT_FALSE(keyed.at(1).at(0).toBool());
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join("; ").toStdString();
}

TEST_F(WindowKeying, RigctldGoneMidToneStopsItWithOneMessage) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    KeyedWindow w(rig_);
    controlsOf(w.form).toneLengthEdit->setValue(0); // until stopped
    w.form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.output().playing; }));
    rig_.kill();
    ASSERT_TRUE(waitUntil([&] { return !w.session.onAir(); }, std::chrono::seconds(10))) << "the tone went on";
    serveEventsFor(std::chrono::milliseconds(1500)); // no second message follows
    ASSERT_EQ(w.messages.shown.size(), 1) << w.messages.shown.join("; ").toStdString();
    EXPECT_TRUE(w.messages.shown[0].contains("Transmitter keying failed (rigctld:127.0.0.1:"))
        << w.messages.shown[0].toStdString();
}

TEST_F(WindowKeying, ClosingTheWindowReleasesTheKey) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    {
        KeyedWindow w(rig_);
        controlsOf(w.form).toneLengthEdit->setValue(0);
        w.form.playBurst();
        ASSERT_TRUE(waitUntil([&] { return w.session.output().playing; }));
        EXPECT_EQ(rig_.keyed(), true);
        w.form.close(); // the close path shuts the session down
        EXPECT_FALSE(w.session.output().playing);
    } // the keying thread ends with the program: it releases and closes the port
    EXPECT_EQ(rig_.keyed(), false);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
