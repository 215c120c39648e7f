// The window on the real sound device: a private PulseAudio server with a null sink, its monitor
// recorded, and the capture compared with what the signal path renders.
#include "../device/DeviceTestSupport.h"
#include "../../gui/FormFixture.h"
#include "../../support/ProcessFigures.h"
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "audio/SignalGenerator.h"
#include "audio/device/RtAudioWaveOut.h"
#include "control/LevelToAmplitude.h"
#include "timer/TimerService.h"

#include "timer/MMTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>


#include <gtest/gtest.h>

#include <cmath>

namespace {
// The first `frames` frames of a tone rendered from phase 0, as the engine renders it.
std::vector<std::int16_t> Rendered(double frequency, std::size_t frames) {
    SignalGenerator g;
    g.Allocate();
    g.left_amplitude = g.right_amplitude = static_cast<double>(LevelToAmplitude(6));
    g.f_min = frequency;
    const std::uint32_t bytes = g.PrepareOutput(0);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> chunk(bytes / 2);
    while (out.size() < 2 * frames) {
        g.RenderChunk(chunk.data(), bytes);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    out.resize(2 * frames);
    return out;
}

// Frequency of the left channel from its rising zero crossings, placed between samples by linear
// interpolation.
double MeasuredFrequency(const std::vector<std::int16_t>& samples, std::size_t first_frame, std::size_t frames) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t k = first_frame + 1; k < first_frame + frames; ++k) {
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

// The DTMF digits multimon-ng hears in a capture (it needs raw 22050 Hz mono s16, made by sox).
std::string DecodeDtmf(const QString& wav) {
    QProcess sox;
    sox.start("sox", {wav, "-t", "raw", "-r", "22050", "-e", "signed-integer", "-b", "16", "-c", "1", "-"});
    if (!sox.waitForFinished(60000)) return "sox failed";
    QProcess multimon;
    multimon.start("multimon-ng", {"-q", "-a", "DTMF", "-t", "raw", "-"});
    multimon.write(sox.readAllStandardOutput());
    multimon.closeWriteChannel();
    if (!multimon.waitForFinished(60000)) return "multimon-ng failed";
    std::string digits;
    for (const QByteArray& line : multimon.readAllStandardOutput().split('\n'))
        if (line.startsWith("DTMF: ")) digits += line.mid(6).trimmed().toStdString();
    return digits;
}

bool Idle(TForm1& form) {
    return form.engine.closed && !form.MMTimerDuree->Enabled() && !form.MMTimerSpacing->Enabled();
}

class WindowRealPath : public ::testing::Test {
protected:
    void SetUp() override { settings_dir_.reset(new QTemporaryDir); }
    RecordingMessages messages_;
    std::unique_ptr<QTemporaryDir> settings_dir_;
};

TEST_F(WindowRealPath, BurstButtonPlaysTheRenderedToneUntilStartStopsIt) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir capture_dir;
    MonitorCapture capture(capture_dir.filePath("burst.wav"));
    ASSERT_TRUE(capture.Start());

    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages_});
    form.SettingsDir = settings_dir_->path();
    form.show();
    form.SpinEditDuree->setValue(0); // a continuous tone, stopped by Start
    form.ButtonTone1750Click();
    ASSERT_TRUE(WaitUntil([&] { return form.engine.buffers_played >= 6; })) << "the tone did not play";
    EXPECT_EQ(form.btnStart->text(), "&STOP");
    form.btnStartClick();
    ASSERT_TRUE(form.engine.closed);
    EXPECT_EQ(form.btnStart->text(), "&Start");
    ServeEventsFor(std::chrono::milliseconds(500)); // what the server still holds plays out
    capture.Stop();
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();

    const std::vector<std::int16_t> got = capture.Samples();
    std::size_t first_nonzero = 0;
    while (first_nonzero < got.size() && got[first_nonzero] == 0) ++first_nonzero;
    ASSERT_LT(first_nonzero, got.size()) << "the capture is silent";
    // Frame 0 of the tone is 0 on both channels; frame 1 is the first that is not.
    const std::size_t start_frame = first_nonzero / 2 - 1;
    const std::size_t frames = 44100;
    ASSERT_GE(got.size(), 2 * (start_frame + frames));
    const std::vector<std::int16_t> want = Rendered(1750.0, frames);
    EXPECT_EQ(FirstMismatch(got, 2 * start_frame, want), -1) << "the capture differs from the rendered tone";
    EXPECT_NEAR(MeasuredFrequency(got, start_frame, frames), 1750.0, 0.01);
}

TEST_F(WindowRealPath, TypedKeysReplayedAndPresetDecodeInOrder) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    const QString keys = "123A456B789C*0#D";
    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages_});
    form.SettingsDir = settings_dir_->path();
    form.show();
    form.FormActivate();
    form.SpinEditDuree->setValue(100);
    form.SpinEditSpacing->setValue(100);

    // Typed one key at a time into the recorder, each after the previous tone and spacing.
    for (QChar key : keys) {
        QTest::keyClicks(form.EditDTMF, QString(key));
        ASSERT_TRUE(WaitUntil([&] { return Idle(form); })) << "key " << key.toLatin1();
    }
    EXPECT_EQ(form.EditDTMF->text(), keys);
    // The sound server still holds the end of the last key for its latency: let it play out before
    // recording, or the capture would begin with it.
    ServeEventsFor(std::chrono::milliseconds(600));

    QTemporaryDir dir;
    {
        MonitorCapture capture(dir.filePath("replay.wav"));
        ASSERT_TRUE(capture.Start());
        const double cpu_before = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier); // Replay the last sequence
        ASSERT_TRUE(WaitUntil([&] { return Idle(form) && form.SequenceText.isEmpty(); }));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu_share = (CpuSeconds() - cpu_before) / wall;
        RecordProperty("replay_cpu_percent_of_a_core", std::to_string(100 * cpu_share));
        std::printf("replay of 16 keys: %.2f s, CPU %.2f%% of a core\n", wall, 100 * cpu_share);
        ServeEventsFor(std::chrono::milliseconds(300));
        capture.Stop();
    }
    EXPECT_EQ(DecodeDtmf(dir.filePath("replay.wav")), keys.toStdString());
    EXPECT_EQ(form.EditDTMF->text(), keys); // the replay recorded the same keys again

    // A preset, selected in the shown panel, wins over the recorder.
    form.PresetEdits[3]->setText("#9*0");
    form.PresetChecks[3]->setChecked(true);
    form.MenuPresetDTMFClick();
    ServeEventsFor(std::chrono::milliseconds(600));
    {
        MonitorCapture capture(dir.filePath("preset.wav"));
        ASSERT_TRUE(capture.Start());
        form.MenuReplaylastDTMFClick();
        ASSERT_TRUE(WaitUntil([&] { return Idle(form); }));
        ServeEventsFor(std::chrono::milliseconds(300));
        capture.Stop();
    }
    EXPECT_EQ(DecodeDtmf(dir.filePath("preset.wav")), "#9*0");
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
}

TEST_F(WindowRealPath, LostServerReachesIdleWithOneMessageAndStartWorksAgain) {
    auto server = std::make_unique<PrivateSoundServer>();
    START_SOUND_SERVER(*server);
    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages_});
    form.SettingsDir = settings_dir_->path();
    form.show();
    form.SpinEditDuree->setValue(0);
    form.ButtonTone1750Click();
    ASSERT_TRUE(WaitUntil([&] { return form.engine.buffers_played >= 2; }));

    const auto killed = std::chrono::steady_clock::now();
    server->Kill();
    ASSERT_TRUE(WaitUntil([&] { return form.engine.closed; })) << "the window never reached Idle";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - killed).count();
    RecordProperty("ms_from_server_killed_to_idle", std::to_string(ms));
    std::printf("server killed -> Idle: %.1f ms\n", ms);
    EXPECT_FALSE(form.engine.sweep_running);
    EXPECT_EQ(form.btnStart->text(), "&Start");
    EXPECT_FALSE(form.ImageLedOFF->isHidden());
    EXPECT_TRUE(form.ImageLEDON->isHidden());
    EXPECT_TRUE(form.edtF1->isEnabled());
    EXPECT_EQ(messages_.shown, QStringList{"warning: Error on playing sound card\rno device driver present"});

    // With a sound server again, Start plays again.
    server = std::make_unique<PrivateSoundServer>();
    START_SOUND_SERVER(*server);
    messages_.shown.clear();
    form.btnStartClick();
    EXPECT_TRUE(WaitUntil([&] { return form.engine.buffers_played >= 2; }))
        << messages_.shown.join("; ").toStdString();
    form.btnStartClick();
    EXPECT_TRUE(form.engine.closed);
    EXPECT_TRUE(form.close());
}

// Start and stop, again and again, on the real device: every cycle plays and closes, nothing piles
// up. PELMORA_ENDURANCE_CYCLES sets the count (run 10000 by hand, under AddressSanitizer too).
TEST_F(WindowRealPath, StartStopEndurance) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    const int cycles = qEnvironmentVariableIsSet("PELMORA_ENDURANCE_CYCLES")
                           ? qEnvironmentVariableIntValue("PELMORA_ENDURANCE_CYCLES")
                           : 200;
    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages_});
    form.SettingsDir = settings_dir_->path();
    form.SpinEditDuree->setValue(0);
    long rss_after_first = 0;
    for (int i = 0; i < cycles; ++i) {
        form.btnStartClick();
        ASSERT_TRUE(WaitUntil([&] { return form.engine.buffers_written == 2; })) << "cycle " << i;
        form.btnStartClick();
        ASSERT_TRUE(form.engine.closed) << "cycle " << i;
        ASSERT_EQ(form.engine.buffers_written, form.engine.buffers_played) << "cycle " << i;
        if (i == 0) rss_after_first = RssKb();
    }
    const long rss_end = RssKb();
    RecordProperty("rss_kb_after_first_cycle", std::to_string(rss_after_first));
    RecordProperty("rss_kb_after_last_cycle", std::to_string(rss_end));
    std::printf("%d start/stop cycles: RSS %ld kB after the first, %ld kB after the last\n", cycles,
                rss_after_first, rss_end);
    EXPECT_TRUE(messages_.shown.isEmpty()) << messages_.shown.join("; ").toStdString();
}

TEST_F(WindowRealPath, NoSoundServerGivesTheOpenErrorAndStaysIdle) {
    ScopedEnv no_server("PULSE_SERVER", "unix:/nonexistent/pelmora/native");
    RtAudioWaveOut device;
    TForm1 form(FormServices{device, DefaultTimerService(), messages_});
    form.SettingsDir = settings_dir_->path();
    form.ButtonTone1750Click();
    ServeEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(messages_.shown, QStringList{"warning: Error on opening sound card\rno device driver present"});
    EXPECT_FALSE(form.engine.sweep_running);
    EXPECT_TRUE(form.engine.closed);
    EXPECT_EQ(form.btnStart->text(), "&Start");
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
