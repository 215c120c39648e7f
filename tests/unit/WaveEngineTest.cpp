/*
 * Runs WaveEngine through whole playbacks on a fake output device and checks the device calls, the
 * written chunks and what the window is told. StartTone resolves the tone through the host and
 * opens the device; once the open notification is served, two buffers are queued, and each
 * completion requeues its own header. StopTone keeps calling the host's WaitForEvents until the
 * engine is closed. The tests therefore alternate device steps such as CompleteOne with
 * ServeEvents, because the engine reacts when the event loop runs.
 */
#include "audio/WaveEngine.h"
#include "audio/WaveEngineHost.h"
#include "audio/device/FakeWaveOut.h"
#include "control/ToneCatalogue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <functional>

namespace {
// Records what the engine asks of the window. Its wait serves the event loop like the window's.
class RecordingHost : public WaveEngineHost {
public:
    std::optional<ResolvedTone> ResolveTone() override { return ResolveSelection(key, type_tone, free_tone); }
    int SelectedDtmfKey() const override { return key; }
    void RecordKey(int k) override { recorded += DtmfKeyChars[k]; }
    void PlaybackOpening() override { edit_enabled = false; }
    void PlaybackOpened() override { caption = "&STOP"; }
    void PlaybackClosed() override {
        caption = "&Start";
        edit_enabled = true;
        ++closes;
    }
    void ShowWarning(const QString& text) override { warnings << text; }
    void ShowPlainMessage(const QString& text) override { messages << text; }
    // The hook runs before events are served, so a test can act in the middle of a stop.
    // WaitForMoreEvents blocks until something arrives; the fixture's heartbeat supplies that
    // every 50 ms, so even without other events the limit of 1000 is reached in about 50 seconds.
    void WaitForEvents() override {
        if (inside_wait) inside_wait();
        ASSERT_LT(++waits, 1000) << "the stop wait never ended";
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // With key 0 the tone comes from type_tone and free_tone.
    int key = 0;
    int type_tone = 0;
    QString free_tone = "1000";
    std::string recorded;
    QString caption = "&Start";
    bool edit_enabled = true;
    int closes = 0;
    int waits = 0;
    QStringList warnings, messages;
    std::function<void()> inside_wait;
};

// Several passes are made because handling one event may post another. None of them blocks when
// nothing is waiting.
void ServeEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The engine is declared after the device and the host it is built on, so it is destroyed before
// them.
class WaveEngineTest : public ::testing::Test {
protected:
    WaveEngineTest() : engine(device, host) {
        engine.AllocateAudio();
        engine.generator.left_amplitude = engine.generator.right_amplitude = 0.5;
        // Wakes the stop wait regularly so a missing notification fails instead of hanging.
        heartbeat.start(50);
    }
    // The ASSERT lines end just this helper, not the calling test; a failure is recorded all the
    // same.
    void StartPlaying() {
        engine.StartTone();
        ServeEvents();
        ASSERT_TRUE(engine.sweep_running);
        ASSERT_EQ(engine.buffers_written, 2);
    }
    FakeWaveOut device;
    RecordingHost host;
    WaveEngine engine;
    QTimer heartbeat;
};

TEST_F(WaveEngineTest, StartPlayRequeueStop) {
    EXPECT_TRUE(engine.closed);
    device.auto_open = false;
    engine.StartTone();
    // Opening: the device is open, nothing queued yet.
    EXPECT_TRUE(engine.sweep_running);
    EXPECT_FALSE(engine.closed);
    EXPECT_FALSE(host.edit_enabled);
    EXPECT_EQ(device.queued.size(), 0u);
    // 44100 frames a second, 2 channels and 2 bytes a sample make 176400. A buffer of 44100 bytes
    // is thus a quarter of a second.
    EXPECT_EQ(device.last_format.avg_bytes_per_sec, 176400u);

    device.DeliverOpen();
    ServeEvents();
    EXPECT_EQ(host.caption, "&STOP");
    ASSERT_EQ(device.queued.size(), 2u);
    EXPECT_EQ(device.queued[0], engine.p_wave_hdr1);
    EXPECT_EQ(device.queued[1], engine.p_wave_hdr2);
    EXPECT_EQ(engine.p_wave_hdr1->data, engine.p_buffer1);
    EXPECT_EQ(engine.p_wave_hdr2->data, engine.p_buffer2);
    EXPECT_EQ(engine.p_wave_hdr1->buffer_length, 44100u);

    // Each completion requeues the header that completed; two stay queued.
    for (int i = 0; i < 5; ++i) {
        WaveHeader* played = device.queued.front();
        device.CompleteOne();
        ServeEvents();
        EXPECT_EQ(device.queued.back(), played);
        // Two buffers stay in flight, so one is still playing while the completed one is filled
        // again.
        EXPECT_EQ(engine.buffers_written, engine.buffers_played + 2);
    }

    engine.StopTone();
    EXPECT_TRUE(engine.closed);
    EXPECT_FALSE(engine.sweep_running);
    EXPECT_FALSE(engine.hWave_out);
    // Each written buffer must also have come back, or the device would still hold memory of the
    // engine.
    EXPECT_EQ(engine.buffers_written, engine.buffers_played);
    EXPECT_EQ(host.caption, "&Start");
    EXPECT_TRUE(host.edit_enabled);
    EXPECT_FALSE(device.is_open);
    // The close is requested once: reset (stop), then reset, unprepare ×2, close on the first completion.
    const std::vector<std::string> tail(device.calls.end() - 5, device.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reset", "reset", "unprepare", "unprepare", "close"}));
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "close"), 1);
}

TEST_F(WaveEngineTest, StopWhenIdleReturnsAtOnce) {
    engine.StopTone();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(host.waits, 0);
}

TEST_F(WaveEngineTest, StopWhileOpeningStillReachesIdle) {
    // Events are not served between these two calls, so the stop itself has to get through the
    // pending open notification before it can reach idle.
    engine.StartTone(); // Open is posted but not yet handled
    engine.StopTone();
    EXPECT_TRUE(engine.closed);
    EXPECT_FALSE(device.is_open);
    EXPECT_EQ(engine.buffers_written, 0);
    EXPECT_EQ(host.caption, "&Start");
}

TEST_F(WaveEngineTest, RestartWhilePlayingClosesFirstAndStartsAtPhaseZero) {
    device.record_samples = true;
    StartPlaying();
    device.CompleteOne();
    ServeEvents();
    engine.StartTone();
    ServeEvents();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(device.most_open_at_once, 1);
    EXPECT_EQ(host.caption, "&STOP");
    // The first chunk of each playback is the same: the waveform restarted at phase 0.
    ASSERT_GE(device.written.size(), 5u);
    // The first playback wrote chunks 0 and 1 and, after CompleteOne, chunk 2; chunk 3 opens the
    // second playback.
    EXPECT_EQ(device.written[0], device.written[3]);
    // 1000 Hz makes 250 cycles in 11025 frames, yet the chunks differ: the step is rounded down
    // from 24347887.17, so the second chunk starts 1825 phase units short of a full cycle and some
    // samples come from the neighbouring table entry.
    EXPECT_NE(device.written[0], device.written[1]);
}

TEST_F(WaveEngineTest, FailedOpenShowsTheDeviceTextAndStaysIdle) {
    struct Case {
        std::uint32_t code;
        QString text;
    };
    // 65538 is 65536 + 2 and must give the text of code 2. Code 32 has a text of its own, with the
    // decimal separator of the current locale.
    const Case cases[] = {
        {32, "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, " +
                 QLocale().toString(44.1, 'g', QLocale::FloatingPointShortest) + "KHz audio"},
        {2, "Error on opening sound card\rdevice ID out of range"},
        {6, "Error on opening sound card\rno device driver present"},
        {65538, "Error on opening sound card\rdevice ID out of range"},
    };
    host.key = 6; // a DTMF key is recorded before the open
    for (const Case& c : cases) {
        device.open_result = c.code;
        host.warnings.clear();
        engine.StartTone();
        ServeEvents();
        EXPECT_EQ(host.warnings, QStringList{c.text});
        EXPECT_FALSE(engine.sweep_running);
        EXPECT_FALSE(engine.hWave_out);
        EXPECT_TRUE(engine.closed);
    }
    // Key 6 is the character 5, recorded once for each of the four failed starts.
    EXPECT_EQ(host.recorded, "5555");
}

TEST_F(WaveEngineTest, CommaLocaleWritesFortyFourComma1) {
    // The default locale belongs to the whole process. EXPECT instead of ASSERT lets the test go
    // on after a failure, so the reset below still runs and later tests do not inherit the comma.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_TRUE(WaveEngine::OpenErrorText(32).endsWith("44,1KHz audio"));
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(WaveEngine::OpenErrorText(32).endsWith("44.1KHz audio"));
}

TEST_F(WaveEngineTest, UnparseableFreeToneOpensNothing) {
    // The comma makes the text unusable as a frequency, so StartTone must return before any device
    // call and without a warning.
    host.free_tone = "12,5";
    engine.StartTone();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(host.warnings.isEmpty());
}

TEST_F(WaveEngineTest, StartInsideTheStopWaitIsDropped) {
    StartPlaying();
    int starts = 0;
    host.inside_wait = [&] {
        // The hook runs on every wait; the counter limits it to one start. That start must be
        // dropped, not postponed, so `opens` is still 1 after more events are served.
        if (starts++ == 0) engine.StartTone();
    };
    engine.StopTone();
    // The hook refers to the local `starts`, so it is removed before that variable goes out of
    // scope.
    host.inside_wait = nullptr;
    ServeEvents();
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(device.most_open_at_once, 1);
    EXPECT_TRUE(engine.closed);
}

TEST_F(WaveEngineTest, LostDeviceReachesIdleWithOneMessage) {
    StartPlaying();
    // No StopTone follows: the engine has to close by itself when the loss is reported, and with
    // two buffers outstanding it may still warn just once.
    device.LoseDevice(6);
    ServeEvents();
    EXPECT_FALSE(engine.sweep_running);
    EXPECT_TRUE(engine.closed);
    EXPECT_EQ(host.caption, "&Start");
    EXPECT_EQ(host.warnings, QStringList{"Error on playing sound card\rno device driver present"});
    // A later start opens again.
    engine.StartTone();
    ServeEvents();
    EXPECT_TRUE(engine.sweep_running);
}

TEST_F(WaveEngineTest, ReleaseWhilePlayingTakesTheBuffersBackFromTheDevice) {
    StartPlaying();
    // The device must give up its queue before the buffers are freed, or it would go on reading
    // released memory.
    engine.ReleaseAudio();
    EXPECT_TRUE(device.queued.empty());
    EXPECT_FALSE(device.is_open);
    EXPECT_EQ(engine.p_buffer1, nullptr);
}

TEST_F(WaveEngineTest, WrittenChunksAreTheRenderedTone) {
    device.record_samples = true;
    host.type_tone = kToneBurst;
    StartPlaying();
    SignalGenerator reference;
    reference.Allocate();
    reference.left_amplitude = reference.right_amplitude = 0.5;
    reference.f_min = 1750;
    std::vector<audio_sample> chunk(22050);
    // The reference has the engine's levels and starts at phase 0. Both chunks must match, so the
    // engine has to carry the phase between its two buffers just as repeated RenderChunk calls do.
    const std::uint32_t bytes = reference.PrepareOutput(0);
    for (int i = 0; i < 2; ++i) {
        reference.RenderChunk(chunk.data(), bytes);
        EXPECT_EQ(device.written[i], chunk) << "chunk " << i;
    }
}
} // namespace

int main(int argc, char** argv) {
    // The tests post events, start QTimers and wait in event loops, all of which need an
    // application object that exists before the first test and outlives the last.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
