// The window on the real sound device: a private PulseAudio server with a null sink, its monitor
// recorded, and the capture compared with what the signal path renders.
#include "../device/DeviceTestSupport.h"
#include "../../gui/FormFixture.h"
#include "app/MainForm.h"
#include "app/SpinEdit.h"
#include "audio/SignalGenerator.h"
#include "audio/device/RtAudioWaveOut.h"
#include "control/LevelToAmplitude.h"
#include "timer/TimerService.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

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

class WindowRealPath : public ::testing::Test {
protected:
    void SetUp() override { settings_dir_.reset(new QTemporaryDir); }
    RecordingMessages messages_;
    std::unique_ptr<QTemporaryDir> settings_dir_;
};

TEST_F(WindowRealPath, BurstButtonPlaysTheRenderedToneUntilStartStopsIt) {
    REQUIRE_SOUND_SERVER();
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
