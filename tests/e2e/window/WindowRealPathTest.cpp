// The window on the real sound path as the program puts it together (the sound engine pulled by a
// PulseStream): a private PulseAudio server with a null sink, its monitor recorded, and the capture
// compared with what the signal path renders.
#include "../device/DeviceTestSupport.h"
#include "../device/PulseTestServer.h"
#include "../../support/ProcessFigures.h"
#include "app/MainWindow.h"
#include "app/SpinEdit.h"
#include "audio/SignalGenerator.h"
#include "audio/device/PulseSoundCards.h"
#include "audio/device/PulseStream.h"
#include "audio/engine/SoundEngine.h"
#include "session/ToneSession.h"
#include "tests/support/SessionFakes.h"
#include "tests/support/WindowControls.h"
#include "timer/TimerService.h"
#include "tones/LevelToAmplitude.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {
using namespace std::chrono_literals;

// The first `frames` frames of a tone rendered from phase 0, as the signal path renders it.
std::vector<std::int16_t> rendered(double frequency, std::size_t frames) {
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = g.rightAmplitude = static_cast<double>(levelToAmplitude(6));
    g.frequency = frequency;
    const std::uint32_t bytes = g.prepareOutput(0);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> chunk(bytes / 2);
    while (out.size() < 2 * frames) {
        g.renderChunk(chunk.data(), bytes);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    out.resize(2 * frames);
    return out;
}

// Frequency of the left channel from its rising zero crossings, placed between samples by linear
// interpolation.
double measuredFrequency(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t k = firstFrame + 1; k < firstFrame + frames; ++k) {
        const double a = samples[2 * (k - 1)], b = samples[2 * k];
        if (a < 0 && b >= 0) {
            const double t = static_cast<double>(k - 1) + a / (a - b);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return (crossings - 1) * 44100.0 / (last - first);
}

std::string decodeDtmf(const QString& wav) { return multimonDecoded(wav, {"DTMF"}); }

// Nothing is handed to the engine or sounding any more: the playback is over, its spacing included.
bool idle(const ToneSession& session) { return !session.busy() && !session.playing() && !session.onAir(); }

// A stream whose buffer outlasts the stalls of a loaded machine. With the program's own 10 ms buffer the
// stream runs dry now and then when the machine is busy (the sound server then plays silence for a moment),
// which would be taken here for a wrong length; the tests that hold the capture to the frame use this one.
PulseStreamConfig steadyStream() {
    PulseStreamConfig config;
    config.latencyMs = 100;
    return config;
}

// The program's parts as main() puts them together, on the private server's default sink: the engine,
// the stream that pulls from it and its sound cards, the session and the window.
struct RealWindow {
    RealWindow(RecordingMessages& messages, const QString& settingsDir, PulseStreamConfig config = {})
        : stream{engine, config}, session{SessionServices{stream, defaultTimerService(), messages}},
          form{WindowServices{session, messages, soundCards}} {
        form.settingsDir = settingsDir;
    }
    SoundEngine engine;
    PulseStream stream;
    PulseSoundCards soundCards{stream};
    ToneSession session;
    MainWindow form;
};

class WindowRealPath : public ::testing::Test {
protected:
    void SetUp() override { settingsDir_.reset(new QTemporaryDir); }
    RecordingMessages messages_;
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

TEST_F(WindowRealPath, BurstButtonPlaysTheRenderedToneUntilStartStopsIt) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir captureDir;
    MonitorCapture capture(captureDir.filePath("burst.wav"));
    ASSERT_TRUE(capture.start());

    RealWindow w(messages_, settingsDir_->path(), steadyStream());
    w.form.show();
    controlsOf(w.form).toneLengthEdit->setValue(0); // a continuous tone, stopped by Start
    w.form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.playing(); })) << messages_.shown.join("; ").toStdString();
    EXPECT_EQ(controlsOf(w.form).startButton->text(), "&STOP");
    // Well over the second compared below.
    const std::int64_t sounding = w.engine.framesRendered();
    ASSERT_TRUE(waitUntil([&] { return w.engine.framesRendered() > sounding + 66150; })) << "the stream stalled";
    w.form.toggle();
    ASSERT_TRUE(waitUntil([&] { return idle(w.session); }, 5s)) << "the tone did not stop";
    EXPECT_EQ(controlsOf(w.form).startButton->text(), "&Start");
    serveEventsFor(500ms); // what the server still holds plays out
    capture.stop();
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();

    const std::vector<std::int16_t> got = capture.samples();
    std::size_t firstNonzero = 0;
    while (firstNonzero < got.size() && got[firstNonzero] == 0) ++firstNonzero;
    ASSERT_LT(firstNonzero, got.size()) << "the capture is silent";
    // Frame 0 of the tone is 0 on both channels; frame 1 is the first that is not.
    const std::size_t startFrame = firstNonzero / 2 - 1;
    const std::size_t frames = 44100;
    ASSERT_GE(got.size(), 2 * (startFrame + frames));
    const std::vector<std::int16_t> want = rendered(1750.0, frames);
    EXPECT_EQ(firstMismatch(got, 2 * startFrame, want), -1) << "the capture differs from the rendered tone";
    EXPECT_NEAR(measuredFrequency(got, startFrame, frames), 1750.0, 0.01);
}

TEST_F(WindowRealPath, TypedKeysReplayedAndPresetDecodeInOrder) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    const QString keys = "123A456B789C*0#D";
    RealWindow w(messages_, settingsDir_->path(), steadyStream());
    MainWindow& form = w.form;
    form.show();
    form.applySettingsOnce();
    controlsOf(form).toneLengthEdit->setValue(100);
    controlsOf(form).spacingEdit->setValue(100);

    // Typed one key at a time into the recorder, each after the previous tone and spacing.
    for (QChar key : keys) {
        QTest::keyClicks(controlsOf(form).recorderEdit, QString(key));
        ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "key " << key.toLatin1() << " did not start";
        ASSERT_TRUE(waitUntil([&] { return idle(w.session); })) << "key " << key.toLatin1();
    }
    EXPECT_EQ(controlsOf(form).recorderEdit->text(), keys);
    // The sound server still holds the end of the last key for its latency: let it play out before
    // recording, or the capture would begin with it.
    serveEventsFor(600ms);

    QTemporaryDir dir;
    std::vector<std::int16_t> replayed;
    {
        MonitorCapture capture(dir.filePath("replay.wav"));
        ASSERT_TRUE(capture.start());
        const double cpuBefore = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier); // Replay the last sequence
        ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "the replay did not start";
        ASSERT_TRUE(waitUntil([&] { return idle(w.session) && w.session.keysLeft().isEmpty(); }));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpuShare = (cpuSeconds() - cpuBefore) / wall;
        RecordProperty("replay_cpu_percent_of_a_core", std::to_string(100 * cpuShare));
        std::printf("replay of 16 keys: %.2f s, CPU %.2f%% of a core\n", wall, 100 * cpuShare);
        serveEventsFor(300ms);
        capture.stop();
        replayed = capture.samples();
    }
    EXPECT_EQ(decodeDtmf(dir.filePath("replay.wav")), keys.toStdString());
    // Every tone lasts its 100 ms and every pause its 100 ms, to the frame.
    const std::vector<ToneRun> tones = toneRuns(replayed);
    ASSERT_EQ(tones.size(), static_cast<std::size_t>(keys.size()));
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].off - tones[i].on, 4410u) << "tone " << i;
        if (i + 1 < tones.size()) {
            EXPECT_EQ(tones[i + 1].on - tones[i].off, 4410u) << "pause after tone " << i;
        }
    }
    EXPECT_EQ(controlsOf(form).recorderEdit->text(), keys); // the replay recorded the same keys again

    // A preset, selected in the shown panel, wins over the recorder.
    controlsOf(form).presetEdits[3]->setText("#9*0");
    controlsOf(form).presetChecks[3]->setChecked(true);
    form.showPresets();
    serveEventsFor(600ms);
    {
        MonitorCapture capture(dir.filePath("preset.wav"));
        ASSERT_TRUE(capture.start());
        form.playSequence();
        ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "the preset did not start";
        ASSERT_TRUE(waitUntil([&] { return idle(w.session); }));
        serveEventsFor(300ms);
        capture.stop();
    }
    EXPECT_EQ(decodeDtmf(dir.filePath("preset.wav")), "#9*0");
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
}

// A ZVEI1 call typed into the selective call panel and sent: one gapless run of five 70 ms tones, which
// multimon-ng's ZVEI1 decoder prints as the call.
TEST_F(WindowRealPath, SelectiveCallFromThePanelDecodes) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("call.wav"));
    ASSERT_TRUE(capture.start());
    RealWindow w(messages_, settingsDir_->path(), steadyStream());
    MainWindow& form = w.form;
    form.show();
    form.applySettingsOnce();
    form.findChild<QAction*>("MenuSelcall")->trigger();
    auto* digits = form.findChild<QLineEdit*>("selcallDigitsEdit");
    ASSERT_TRUE(digits && digits->isVisible());
    digits->clear();
    QTest::keyClicks(digits, "12345");
    form.findChild<QPushButton*>("selcallSendButton")->click();
    ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "the call did not start";
    ASSERT_TRUE(waitUntil([&] { return idle(w.session); }));
    serveEventsFor(500ms);
    capture.stop();
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
    EXPECT_EQ(multimonDecoded(dir.filePath("call.wav"), {"ZVEI1"}), "12345");
    const std::vector<ToneRun> runs = toneRuns(capture.samples());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].off - runs[0].on, 15435u); // 350 ms, to the frame
}

TEST_F(WindowRealPath, LostServerReachesIdleWithOneMessageAndStartWorksAgain) {
    auto server = std::make_unique<PulseTestServer>();
    START_SOUND_SERVER(*server);
    RealWindow w(messages_, settingsDir_->path());
    MainWindow& form = w.form;
    form.show();
    controlsOf(form).toneLengthEdit->setValue(0);
    form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return w.session.playing(); }));

    const auto killed = std::chrono::steady_clock::now();
    server->kill();
    ASSERT_TRUE(waitUntil([&] { return idle(w.session); })) << "the window never reached Idle";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - killed).count();
    RecordProperty("ms_from_server_killed_to_idle", std::to_string(ms));
    std::printf("server killed -> Idle: %.1f ms\n", ms);
    serveEventsFor(500ms); // no second message follows
    EXPECT_FALSE(w.session.playing());
    EXPECT_EQ(controlsOf(form).startButton->text(), "&Start");
    EXPECT_FALSE(controlsOf(form).ledOffImage->isHidden());
    EXPECT_TRUE(controlsOf(form).ledOnImage->isHidden());
    EXPECT_TRUE(controlsOf(form).freeToneEdit->isEnabled());
    ASSERT_EQ(messages_.shown.size(), 1) << messages_.shown.join("; ").toStdString();
    EXPECT_TRUE(messages_.shown[0].startsWith("warning: Error on playing sound card\rno device driver present"))
        << messages_.shown[0].toStdString();

    // With a sound server again, Start plays again.
    server = std::make_unique<PulseTestServer>();
    START_SOUND_SERVER(*server);
    messages_.shown.clear();
    form.toggle();
    EXPECT_TRUE(waitUntil([&] { return w.session.playing(); })) << messages_.shown.join("; ").toStdString();
    form.toggle();
    EXPECT_TRUE(waitUntil([&] { return idle(w.session); }, 5s));
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
    EXPECT_TRUE(form.close());
}

// Start and stop, again and again, on the real stream: every cycle sounds and ends, nothing piles up.
// PELMORA_ENDURANCE_CYCLES sets the count (run 10000 by hand, under AddressSanitizer too).
TEST_F(WindowRealPath, StartStopEndurance) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    const int cycles = qEnvironmentVariableIsSet("PELMORA_ENDURANCE_CYCLES")
                           ? qEnvironmentVariableIntValue("PELMORA_ENDURANCE_CYCLES")
                           : 200;
    RealWindow w(messages_, settingsDir_->path());
    MainWindow& form = w.form;
    controlsOf(form).toneLengthEdit->setValue(0);
    long rssAfterFirst = 0;
    for (int i = 0; i < cycles; ++i) {
        form.toggle();
        ASSERT_TRUE(waitUntil([&] { return w.session.playing(); })) << "cycle " << i;
        form.toggle();
        ASSERT_TRUE(waitUntil([&] { return idle(w.session); }, 5s)) << "cycle " << i;
        if (i == 0) rssAfterFirst = rssKb();
    }
    const long rssEnd = rssKb();
    RecordProperty("rss_kb_after_first_cycle", std::to_string(rssAfterFirst));
    RecordProperty("rss_kb_after_last_cycle", std::to_string(rssEnd));
    std::printf("%d start/stop cycles: RSS %ld kB after the first, %ld kB after the last\n", cycles,
                rssAfterFirst, rssEnd);
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
}

// The sound card saved in the settings file gets the tone, and only it; a saved card the sound system
// does not list leaves the default output playing, the user told once, and the name is saved again.
TEST_F(WindowRealPath, SavedSoundCardGetsTheToneAndAMissingOneFallsBackToTheDefault) {
    const QString radioCard = QStringLiteral("Radio Interface \u00fc");
    struct Case {
        QString saved;
        bool radioPlays;
        QStringList told;
    };
    const Case cases[] = {
        {radioCard, true, {}},
        {"Gone Card", false,
         {"warning: The sound card \"Gone Card\" was not found. The default output plays instead."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        PulseTestServer server;
        START_SOUND_SERVER(server);
        ASSERT_TRUE(server.addNullSink("pelmora_radio", radioCard.toStdString()));
        QTemporaryDir dir;
        const QString ini = dir.filePath("Pelmora.ini");
        {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("LTONE=300\r\nDEVICE=" + c.saved.toUtf8() + "\r\n");
        }
        MonitorCapture own(dir.filePath("own.wav"));
        MonitorCapture radio(dir.filePath("radio.wav"), "pelmora_radio.monitor");
        ASSERT_TRUE(own.start());
        ASSERT_TRUE(radio.start());
        messages_.shown.clear();
        {
            RealWindow w(messages_, dir.path(), steadyStream());
            MainWindow& form = w.form;
            form.settingsFileExisted = true;
            // The sinks are known once the stream is: the saved card is looked for among them.
            ASSERT_TRUE(waitUntil([&] { return w.stream.ready(); })) << messages_.shown.join("; ").toStdString();
            form.show();
            form.applySettingsOnce();
            EXPECT_EQ(messages_.shown, c.told);
            serveEventsFor(300ms); // Start comes after the window has come up, the stream on its card
            form.playBurst();
            ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "the tone did not start";
            ASSERT_TRUE(waitUntil([&] { return idle(w.session); })) << "the tone did not end";
            serveEventsFor(600ms); // what the server holds plays out
            EXPECT_TRUE(form.close());
        }
        own.stop();
        radio.stop();
        EXPECT_EQ(messages_.shown, c.told);
        const std::vector<ToneRun> onRadio = toneRuns(radio.samples()), onOwn = toneRuns(own.samples());
        const std::vector<ToneRun>& played = c.radioPlays ? onRadio : onOwn;
        EXPECT_TRUE((c.radioPlays ? onOwn : onRadio).empty()) << "the other sink heard something";
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].off - played[0].on, 13230u); // 300 ms, to the frame
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().endsWith("\r\nDEVICE=" + c.saved.toUtf8() +
                                            "\r\nPTT=none\r\nPTTLEAD=200\r\nPTTTAIL=100\r\nTXTIMEOUT=180\r\n"
                                             "SELCALL=ZVEI1\r\nSELCALLCALL=12345\r\nSOFTEDGES=0\r\nDCS=023N\r\n"
                                            "SUBTONE=\r\nSUBTONELEVEL=12\r\nTURNOFF=0\r\nCWTEXT=\r\nCWWPM=20\r\n"
                                            "CWPITCH=800\r\nCWAUTO=10\r\n"));
    }
}

// A sound card chosen while a tone plays takes the next tone: the one under way ends whole on the card it
// began on, and the next sounds whole on the new card alone.
TEST_F(WindowRealPath, CardChosenWhileATonePlaysTakesTheNextTone) {
    PulseTestServer server;
    START_SOUND_SERVER(server);
    const QString radioCard = QStringLiteral("Radio Interface");
    ASSERT_TRUE(server.addNullSink("pelmora_radio", radioCard.toStdString()));
    QTemporaryDir dir;
    MonitorCapture own(dir.filePath("own.wav"));
    MonitorCapture radio(dir.filePath("radio.wav"), "pelmora_radio.monitor");
    ASSERT_TRUE(own.start());
    ASSERT_TRUE(radio.start());
    {
        RealWindow w(messages_, settingsDir_->path(), steadyStream());
        ASSERT_TRUE(waitUntil([&] { return w.stream.ready(); })) << messages_.shown.join("; ").toStdString();
        w.form.show();
        w.form.applySettingsOnce();
        controlsOf(w.form).toneLengthEdit->setValue(300);
        w.form.playBurst();
        ASSERT_TRUE(waitUntil([&] { return w.session.playing(); }));
        serveEventsFor(100ms);
        w.form.chooseSoundCard(radioCard);
        ASSERT_TRUE(waitUntil([&] { return idle(w.session); })) << "the first tone did not end";
        serveEventsFor(300ms);
        w.form.playBurst();
        ASSERT_TRUE(w.session.busy() || w.session.onAir()) << "the second tone did not start";
        ASSERT_TRUE(waitUntil([&] { return idle(w.session); })) << "the second tone did not end";
        serveEventsFor(600ms); // what the server holds plays out
        EXPECT_TRUE(w.form.close());
    }
    own.stop();
    radio.stop();
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
    const std::vector<ToneRun> onOwn = toneRuns(own.samples()), onRadio = toneRuns(radio.samples());
    ASSERT_EQ(onOwn.size(), 1u) << "the first tone is not one run on the card it began on";
    EXPECT_EQ(onOwn[0].off - onOwn[0].on, 13230u) << "the first tone is not whole on the card it began on";
    ASSERT_EQ(onRadio.size(), 1u) << "the new card did not hear the second tone alone";
    EXPECT_EQ(onRadio[0].off - onRadio[0].on, 13230u);
}

TEST_F(WindowRealPath, NoSoundServerGivesTheOpenErrorAndStaysIdle) {
    QTemporaryDir dir;
    ScopedEnv noServer("PULSE_SERVER", "unix:" + dir.filePath("native").toStdString());
    RealWindow w(messages_, settingsDir_->path());
    MainWindow& form = w.form;
    form.playBurst();
    ASSERT_TRUE(waitUntil([&] { return !messages_.shown.isEmpty(); }, 10s)) << "nothing was told";
    serveEventsFor(500ms); // and nothing more
    ASSERT_EQ(messages_.shown.size(), 1) << messages_.shown.join("; ").toStdString();
    EXPECT_TRUE(messages_.shown[0].startsWith("warning: Error on opening sound card\rno device driver present"))
        << messages_.shown[0].toStdString();
    EXPECT_FALSE(w.session.playing());
    EXPECT_TRUE(idle(w.session));
    EXPECT_EQ(controlsOf(form).startButton->text(), "&Start");
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
