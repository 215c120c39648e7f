/*
 * These tests run the tone engine against a fake output device and a recording host, so nothing is
 * heard and each device call can be checked. Device notifications arrive through the Qt event
 * loop: a test acts on the engine or the fake, serves events, then reads the engine's counters,
 * the fake's queue and call list, and the host's caption and warnings. Stopping needs no extra
 * serving, because the engine waits through the host's own event wait until it is idle. The
 * fixture allocates the audio buffers before each test, and a repeating timer keeps that wait from
 * blocking for good.
 */
#include "audio/ToneOutput.h"
#include "audio/ToneOutputHost.h"
#include "audio/device/FakeAudioOutput.h"
#include "tones/ToneCatalogue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <functional>

namespace {
// Records what the engine asks of the window. Its wait serves the event loop like the window's.
class RecordingHost : public ToneOutputHost {
public:
    // The tone is resolved from these fields at each start, so a test must set them before calling
    // startTone().
    std::optional<ResolvedTone> resolveTone() override { return resolveSelection(key, typeTone, freeTone); }
    int selectedDtmfKey() const override { return key; }
    // k indexes the key table and is not the digit itself: key 6 appends '5'.
    void recordKey(int k) override { recorded += kDtmfKeyChars[k]; }
    void playbackOpening() override { editEnabled = false; }
    void playbackOpened() override { caption = "&STOP"; }
    void playbackClosed() override {
        caption = "&Start";
        editEnabled = true;
        ++closes;
    }
    void showWarning(const QString& text) override { warnings << text; }
    void showPlainMessage(const QString& text) override { messages << text; }
    void waitForEvents() override {
        // The hook runs before any event is served, so a call made from it meets the engine with
        // its stop still pending.
        if (insideWait) insideWait();
        ASSERT_LT(++waits, 1000) << "the stop wait never ended";
        // This blocks until an event arrives. The fixture's 50 ms timer supplies one even if the
        // device stays silent, so the limit of 1000 waits is reached within about 50 s.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    int key = 0;
    int typeTone = 0;
    QString freeTone = "1000";
    std::string recorded;
    QString caption = "&Start";
    bool editEnabled = true;
    int closes = 0;
    int waits = 0;
    QStringList warnings, messages;
    std::function<void()> insideWait;
};

void serveEvents() {
    // Several passes, since handling one event may post another. None of them blocks when nothing
    // is pending.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class ToneOutputTest : public ::testing::Test {
protected:
    ToneOutputTest() : engine_(device_, host_) {
        engine_.allocateAudio();
        // WrittenChunksAreTheRenderedTone gives its reference generator the same 0.5, so the two
        // values must change together.
        engine_.generator.leftAmplitude = engine_.generator.rightAmplitude = 0.5;
        // Wakes the stop wait regularly so a missing notification fails instead of hanging.
        heartbeat_.start(50);
    }
    void startPlaying() {
        engine_.startTone();
        serveEvents();
        ASSERT_TRUE(engine_.playing);
        // Both buffers are queued as soon as the device reports open.
        ASSERT_EQ(engine_.chunksWritten, 2);
    }
    // The engine is built on the device and the host, so they are declared first and destroyed
    // after it.
    FakeAudioOutput device_;
    RecordingHost host_;
    ToneOutput engine_;
    QTimer heartbeat_;
};

TEST_F(ToneOutputTest, StartPlayRequeueStop) {
    EXPECT_TRUE(engine_.deviceIdle);
    // The open notification is held back until deliverOpen(), which makes the state between
    // opening and playing visible.
    device_.autoOpen = false;
    engine_.startTone();
    // Opening: the device is open, nothing queued yet.
    EXPECT_TRUE(engine_.playing);
    EXPECT_FALSE(engine_.deviceIdle);
    EXPECT_FALSE(host_.editEnabled);
    EXPECT_EQ(device_.queued.size(), 0u);
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes per second.
    EXPECT_EQ(device_.lastFormat.avgBytesPerSec, 176400u);

    device_.deliverOpen();
    serveEvents();
    EXPECT_EQ(host_.caption, "&STOP");
    ASSERT_EQ(device_.queued.size(), 2u);
    EXPECT_EQ(device_.queued[0], engine_.firstHeader);
    EXPECT_EQ(device_.queued[1], engine_.secondHeader);
    EXPECT_EQ(engine_.firstHeader->data, engine_.firstBuffer);
    EXPECT_EQ(engine_.secondHeader->data, engine_.secondBuffer);
    // 44100 bytes are 11025 stereo 16-bit frames, a quarter of a second per chunk.
    EXPECT_EQ(engine_.firstHeader->bufferLength, 44100u);

    // Each completion requeues the header that completed; two stay queued.
    for (int i = 0; i < 5; ++i) {
        // The header is noted before its completion, to be compared with the back of the queue
        // afterwards.
        ChunkHeader* played = device_.queued.front();
        device_.completeOne();
        serveEvents();
        EXPECT_EQ(device_.queued.back(), played);
        // The first completion takes the counts from 2 written and 0 played to 3 and 1, so the
        // distance stays 2.
        EXPECT_EQ(engine_.chunksWritten, engine_.chunksPlayed + 2);
    }

    engine_.stopTone();
    EXPECT_TRUE(engine_.deviceIdle);
    EXPECT_FALSE(engine_.playing);
    EXPECT_FALSE(engine_.deviceOpen);
    // Chunks handed back by the reset count as played, so the two counters meet at idle.
    EXPECT_EQ(engine_.chunksWritten, engine_.chunksPlayed);
    EXPECT_EQ(host_.caption, "&Start");
    EXPECT_TRUE(host_.editEnabled);
    EXPECT_FALSE(device_.isOpen);
    // The close is requested once: reset (stop), then reset, unprepare ×2, close on the first completion.
    const std::vector<std::string> tail(device_.calls.end() - 5, device_.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reset", "reset", "unprepare", "unprepare", "close"}));
    EXPECT_EQ(std::count(device_.calls.begin(), device_.calls.end(), "close"), 1);
}

TEST_F(ToneOutputTest, StopWhenIdleReturnsAtOnce) {
    engine_.stopTone();
    // An idle engine must not even reset the device, nor enter the host's wait.
    EXPECT_TRUE(device_.calls.empty());
    EXPECT_EQ(host_.waits, 0);
}

TEST_F(ToneOutputTest, StopWhileOpeningStillReachesIdle) {
    engine_.startTone(); // Open is posted but not yet handled
    engine_.stopTone();
    EXPECT_TRUE(engine_.deviceIdle);
    EXPECT_FALSE(device_.isOpen);
    EXPECT_EQ(engine_.chunksWritten, 0);
    EXPECT_EQ(host_.caption, "&Start");
}

TEST_F(ToneOutputTest, RestartWhilePlayingClosesFirstAndStartsAtPhaseZero) {
    // Recording is switched on before the start, so that written[0] is the very first chunk.
    device_.recordSamples = true;
    startPlaying();
    device_.completeOne();
    serveEvents();
    engine_.startTone();
    serveEvents();
    EXPECT_EQ(host_.closes, 1);
    EXPECT_EQ(device_.mostOpenAtOnce, 1);
    EXPECT_EQ(host_.caption, "&STOP");
    // The first chunk of each playback is the same: the waveform restarted at phase 0.
    ASSERT_GE(device_.written.size(), 5u);
    // Two chunks at opening and one requeue fill written[0] to written[2], so the second playback
    // begins at written[3].
    EXPECT_EQ(device_.written[0], device_.written[3]);
    // Neighbouring chunks differ, so the equality above is not met by just any pair.
    EXPECT_NE(device_.written[0], device_.written[1]);
}

TEST_F(ToneOutputTest, FailedOpenShowsTheDeviceTextAndStaysIdle) {
    struct Case {
        std::uint32_t code;
        QString text;
    };
    // 65538 is 65536 + 2 and must give the text of code 2. Code 32 has a text of its own, with the
    // number written as the default locale writes it.
    const Case cases[] = {
        {32, "Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, " +
                 QLocale().toString(44.1, 'g', QLocale::FloatingPointShortest) + "KHz audio"},
        {2, "Error on opening sound card\rdevice ID out of range"},
        {6, "Error on opening sound card\rno device driver present"},
        {65538, "Error on opening sound card\rdevice ID out of range"},
    };
    host_.key = 6; // a DTMF key is recorded before the open
    for (const Case& c : cases) {
        device_.openResult = c.code;
        host_.warnings.clear();
        engine_.startTone();
        serveEvents();
        EXPECT_EQ(host_.warnings, QStringList{c.text});
        EXPECT_FALSE(engine_.playing);
        EXPECT_FALSE(engine_.deviceOpen);
        EXPECT_TRUE(engine_.deviceIdle);
    }
    // Four failed starts with key 6 record '5' four times, once per start.
    EXPECT_EQ(host_.recorded, "5555");
}

TEST_F(ToneOutputTest, CommaLocaleWritesFortyFourComma1) {
    // The default locale belongs to the whole process, so it is set to the C locale below before
    // the test ends.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_TRUE(ToneOutput::openErrorText(32).endsWith("44,1KHz audio"));
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(ToneOutput::openErrorText(32).endsWith("44.1KHz audio"));
}

TEST_F(ToneOutputTest, UnparseableFreeToneOpensNothing) {
    host_.freeTone = "12,5";
    engine_.startTone();
    EXPECT_TRUE(device_.calls.empty());
    EXPECT_TRUE(host_.warnings.isEmpty());
}

TEST_F(ToneOutputTest, StartInsideTheStopWaitIsDropped) {
    startPlaying();
    int starts = 0;
    host_.insideWait = [&] {
        // The hook runs on each pass of the wait, and the counter limits it to one start.
        if (starts++ == 0) engine_.startTone();
    };
    engine_.stopTone();
    // The hook refers to a local variable, while the host outlives this test body.
    host_.insideWait = nullptr;
    // A start that had been postponed instead of dropped would open the device here.
    serveEvents();
    EXPECT_EQ(device_.opens, 1);
    EXPECT_EQ(device_.mostOpenAtOnce, 1);
    EXPECT_TRUE(engine_.deviceIdle);
}

TEST_F(ToneOutputTest, LostDeviceReachesIdleWithOneMessage) {
    startPlaying();
    device_.loseDevice(6);
    serveEvents();
    EXPECT_FALSE(engine_.playing);
    EXPECT_TRUE(engine_.deviceIdle);
    EXPECT_EQ(host_.caption, "&Start");
    EXPECT_EQ(host_.warnings, QStringList{"Error on playing sound card\rno device driver present"});
    // A later start opens again.
    engine_.startTone();
    serveEvents();
    EXPECT_TRUE(engine_.playing);
}

TEST_F(ToneOutputTest, ReleaseWhilePlayingTakesTheBuffersBackFromTheDevice) {
    startPlaying();
    // No events are served after this call, so the device must have returned the chunks by the
    // time it comes back.
    engine_.releaseAudio();
    EXPECT_TRUE(device_.queued.empty());
    EXPECT_FALSE(device_.isOpen);
    EXPECT_EQ(engine_.firstBuffer, nullptr);
}

TEST_F(ToneOutputTest, WrittenChunksAreTheRenderedTone) {
    device_.recordSamples = true;
    host_.typeTone = kToneBurst;
    startPlaying();
    SignalGenerator reference;
    reference.allocate();
    reference.leftAmplitude = reference.rightAmplitude = 0.5;
    reference.frequency = 1750;
    // 22050 samples are 11025 stereo frames, or 44100 bytes: one chunk of the engine.
    std::vector<AudioSample> chunk(22050);
    // The reference is prepared once for both chunks, so its second chunk continues where the
    // first ended, as the engine's must.
    const std::uint32_t bytes = reference.prepareOutput(0);
    for (int i = 0; i < 2; ++i) {
        reference.renderChunk(chunk.data(), bytes);
        EXPECT_EQ(device_.written[i], chunk) << "chunk " << i;
    }
}
} // namespace

int main(int argc, char** argv) {
    // The application object has to exist before the fixture's timer and the event serving can
    // work.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
