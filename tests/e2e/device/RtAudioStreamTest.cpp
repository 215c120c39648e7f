// The RtAudio stream on ALSA alone: the real stream, RtAudio and ALSA, playing through ALSA's file plugin
// into a file at a sound card's pace (AlsaTestSystem), with the real engine rendering.
#include "audio/device/RtAudioStream.h"
#include "AlsaTestSystem.h"
#include "DeviceTestSupport.h"
#include "audio/device/AlsaPcms.h"
#include "audio/device/AlsaSoundCards.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

struct StreamLog : SoundStreamListener {
    void streamReady() override { ++ready; }
    void streamFailed(StreamError error, const QString& detail) override {
        failures.emplace_back(error, detail);
    }
    bool answered() const { return ready > 0 || !failures.empty(); }

    int ready = 0;
    std::vector<std::pair<StreamError, QString>> failures;
};

struct EngineLog : SoundEngineListener {
    void stepStarted(std::uint32_t, int, EdgeNs) override {}
    void stepEnded(std::uint32_t, int, EdgeNs) override {}
    void playbackEnded(std::uint32_t playback, EdgeNs) override { ended.push_back(playback); }

    std::vector<std::uint32_t> ended;
};

std::unique_ptr<Playback> tone(std::uint32_t id, std::int64_t frames) {
    PlaybackLevels levels;
    levels.leftAmplitude = 0.5;
    levels.rightAmplitude = 0.25;
    auto playback = std::make_unique<Playback>(id, levels);
    PlaybackStep step;
    step.frequency = 1000.0;
    step.frames = frames;
    playback->steps.push_back(step);
    return playback;
}

// `frames` frames of what the engine renders from the moment it is handed `playback`, in blocks as a sound
// thread pulls them.
std::vector<std::int16_t> renderedOffline(std::unique_ptr<Playback> playback, std::int64_t frames) {
    SoundEngine engine;
    engine.play(std::move(playback));
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t at = 0; at < frames; at += 300)
        engine.render(out.data() + 2 * at, static_cast<int>(std::min<std::int64_t>(300, frames - at)), 0);
    return out;
}

std::size_t firstSoundFrame(const std::vector<std::int16_t>& samples) {
    const auto it = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    return static_cast<std::size_t>(it - samples.begin()) / 2;
}

// `played` is silence, then exactly `expected` (which begins where the playback was handed over).
void expectPlayedExactly(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& expected) {
    const std::size_t want = firstSoundFrame(expected), got = firstSoundFrame(played);
    ASSERT_LT(want, expected.size() / 2) << "the engine rendered no sound";
    ASSERT_LT(got, played.size() / 2) << "nothing was played";
    ASSERT_GE(got, want);
    const std::size_t start = 2 * (got - want);
    ASSERT_GE(played.size(), start + expected.size()) << "the file ends before the playback did";
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), played.begin() + static_cast<long>(start));
    EXPECT_EQ(mismatch.first, expected.end())
        << "first difference at sample " << (mismatch.first - expected.begin()) << " of the playback";
}

std::string failuresText(const StreamLog& log) {
    std::string text;
    for (const auto& [error, detail] : log.failures)
        text += std::to_string(static_cast<int>(error)) + " " + detail.toStdString() + "; ";
    return text;
}

} // namespace

// A tone goes through RtAudio and ALSA to the device sample for sample as the engine renders it offline,
// with silence before and after it.
TEST(RtAudioStream, PlaysThroughAlsaExactlyWhatTheEngineRenders) {
    const auto alsa = AlsaTestSystem::withDevice();
    ASSERT_TRUE(alsa->valid());
    constexpr std::int64_t kToneFrames = 22050, kAfterFrames = 2048;
    SoundEngine engine;
    EngineLog events;
    {
        RtAudioStream stream(engine);
        StreamLog log;
        stream.setListener(&log);
        stream.open();
        ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
        ASSERT_EQ(log.ready, 1) << failuresText(log);
        ASSERT_TRUE(stream.ready());

        ASSERT_TRUE(engine.play(tone(1, kToneFrames)));
        stream.wake();
        ASSERT_TRUE(waitUntil([&] {
            engine.deliver(events);
            return !events.ended.empty();
        }));
        const std::int64_t endedBy = engine.framesRendered();
        ASSERT_TRUE(waitUntil([&] { return engine.framesRendered() >= endedBy + 4 * kAfterFrames; }));
        EXPECT_GT(stream.latencyNs(), 0);
        EXPECT_TRUE(log.failures.empty()) << failuresText(log);
        EXPECT_EQ(log.ready, 1);
    } // the device is closed, and with it ALSA's file
    EXPECT_EQ(events.ended, std::vector<std::uint32_t>{1});
    expectPlayedExactly(alsa->played(), renderedOffline(tone(1, kToneFrames), kToneFrames + kAfterFrames));
}

// With no device at all each open() fails once with NoOutput, and the list of outputs is empty.
TEST(RtAudioStream, WithoutDeviceFailsWithNoOutputOncePerOpen) {
    const auto alsa = AlsaTestSystem::withoutDevice();
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    EXPECT_TRUE(AlsaSoundCards(stream).outputs().isEmpty());

    stream.open();
    stream.open(); // while the first is under way: one answer for both
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    serveEventsFor(300ms);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::NoOutput);
    EXPECT_EQ(log.ready, 0);
    EXPECT_FALSE(stream.ready());

    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.failures.size() == 2; }));
    EXPECT_EQ(log.failures[1].first, StreamError::NoOutput);
    EXPECT_EQ(log.ready, 0);
}

// A listener may destroy the stream from inside streamFailed; nothing of the stream runs after that.
TEST(RtAudioStream, ListenerMayDestroyTheStreamWhenTold) {
    const auto alsa = AlsaTestSystem::withoutDevice();
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    auto stream = std::make_unique<RtAudioStream>(engine);
    struct Destroyer : StreamLog {
        std::unique_ptr<RtAudioStream>* stream = nullptr;
        void streamFailed(StreamError error, const QString& detail) override {
            StreamLog::streamFailed(error, detail);
            stream->reset();
        }
    } log;
    log.stream = &stream;
    stream->setListener(&log);
    stream->open();
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    serveEventsFor(100ms);
    EXPECT_EQ(stream, nullptr);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::NoOutput);
}

// An output asked for by a name the system does not have fails with NoSuchOutput; the default one opens.
TEST(RtAudioStream, NamedOutputMissingFailsWithNoSuchOutput) {
    const auto alsa = AlsaTestSystem::withDevice();
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    const QList<SoundCard> cards = AlsaSoundCards(stream).outputs();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].name, "default");
    EXPECT_TRUE(cards[0].isDefault);

    AlsaSoundCards(stream).use("hw:No such card,0");
    EXPECT_EQ(stream.outputName(), "hw:No such card,0");
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::NoSuchOutput);

    stream.setOutputName("");
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.ready == 1 || log.failures.size() > 1; }));
    EXPECT_EQ(log.ready, 1) << failuresText(log);
    EXPECT_TRUE(stream.ready());
}

// A device another program holds fails with Busy at once (RtAudio's own open would wait for it), and opens
// once it is free.
TEST(RtAudioStream, DeviceTakenFailsWithBusy) {
    const auto alsa = AlsaTestSystem::withDevice("exclusive true");
    ASSERT_TRUE(alsa->valid());
    snd_pcm_t* other = nullptr;
    ASSERT_EQ(snd_pcm_open(&other, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK), 0);
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    snd_pcm_close(other);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::Busy);
    EXPECT_FALSE(log.failures[0].second.isEmpty());

    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.ready == 1 || log.failures.size() > 1; }));
    EXPECT_EQ(log.ready, 1) << failuresText(log);
}

// A device that cannot play 44100 Hz is refused: ALSA would settle for its own rate and every tone would
// be off.
TEST(RtAudioStream, DeviceWithoutTheRateFailsWithBadFormat) {
    const auto alsa = AlsaTestSystem::withDevice("rate 48000");
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::BadFormat);
    EXPECT_EQ(log.ready, 0);
}

// A device that fails while the stream plays is told once as Lost, with ALSA's words; the stream is closed
// then, and a later open() tries again.
TEST(RtAudioStream, DeviceFailingWhilePlayingIsLost) {
    const auto alsa = AlsaTestSystem::withDevice("fail_after 8820");
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return !log.failures.empty(); }));
    serveEventsFor(200ms);
    EXPECT_EQ(log.ready, 1);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::Lost);
    EXPECT_FALSE(log.failures[0].second.isEmpty());
    EXPECT_FALSE(stream.ready());
    EXPECT_EQ(stream.latencyNs(), 0);

    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.failures.size() == 2; }));
    EXPECT_EQ(log.ready, 2);
    EXPECT_EQ(log.failures[1].first, StreamError::Lost);
}

// A card that stops taking sound while a tone plays (its sound thread hangs inside ALSA) is given up and
// told once as Lost: nothing renders the engine any more, so the tone cannot stay on the air. The stream
// given up closes once the card comes back, and a later open() plays again.
TEST(RtAudioStream, HungDeviceIsGivenUpAsLost) {
    const auto alsa = AlsaTestSystem::withDevice("exclusive true stall_while \"@DIR@/stalled\"");
    ASSERT_TRUE(alsa->valid());
    SoundEngine engine;
    RtAudioStream stream(engine);
    StreamLog log;
    stream.setListener(&log);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
    ASSERT_EQ(log.ready, 1) << failuresText(log);
    ASSERT_TRUE(engine.play(tone(1, kUntilStopped)));
    stream.wake();
    ASSERT_TRUE(waitUntil([&] { return engine.framesRendered() > 4410; }));

    QFile stall(QString::fromStdString(alsa->path("stalled")));
    ASSERT_TRUE(stall.open(QIODevice::WriteOnly));
    stall.close();
    ASSERT_TRUE(waitUntil([&] { return !log.failures.empty(); }));
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].first, StreamError::Lost);
    EXPECT_EQ(log.failures[0].second, "the sound card took no sound for 3 s");
    EXPECT_FALSE(stream.ready());
    const std::int64_t rendered = engine.framesRendered();
    serveEventsFor(200ms);
    EXPECT_EQ(engine.framesRendered(), rendered);

    ASSERT_TRUE(stall.remove());
    ASSERT_TRUE(waitUntil([&] { return tryAlsaPlayback("default") == 0; }));
    engine.stop(1);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return log.ready == 2 || log.failures.size() > 1; }));
    EXPECT_EQ(log.ready, 2) << failuresText(log);
    EXPECT_TRUE(waitUntil([&] { return engine.framesRendered() > rendered; }));
    EXPECT_EQ(log.failures.size(), 1u);
}

// The device is held while the engine plays and let go once it has been idle for idleCloseMs (another
// program can then use the card); the stream stays ready, and wake() opens the device again to play the
// next tone exactly.
TEST(RtAudioStream, IdleDeviceIsClosedAndOpenedAgainOnWake) {
    const auto alsa = AlsaTestSystem::withDevice("exclusive true");
    ASSERT_TRUE(alsa->valid());
    constexpr std::int64_t kToneFrames = 4410, kAfterFrames = 2048;
    SoundEngine engine;
    EngineLog events;
    {
        RtAudioStreamConfig config;
        config.idleCloseMs = 200;
        RtAudioStream stream(engine, config);
        StreamLog log;
        stream.setListener(&log);
        stream.open();
        ASSERT_TRUE(waitUntil([&] { return log.answered(); }));
        ASSERT_EQ(log.ready, 1) << failuresText(log);

        ASSERT_TRUE(engine.play(tone(1, kUntilStopped)));
        stream.wake();
        ASSERT_TRUE(waitUntil([&] { return engine.framesRendered() > 44100 / 2; }));
        EXPECT_EQ(tryAlsaPlayback("default"), -EBUSY);
        engine.stop(1);
        ASSERT_TRUE(waitUntil([&] {
            engine.deliver(events);
            return !events.ended.empty();
        }));
        ASSERT_TRUE(waitUntil([&] { return tryAlsaPlayback("default") == 0; }));
        EXPECT_TRUE(stream.ready());

        ASSERT_TRUE(engine.play(tone(2, kToneFrames)));
        stream.wake();
        ASSERT_TRUE(waitUntil([&] {
            engine.deliver(events);
            return events.ended.size() == 2;
        }));
        const std::int64_t endedBy = engine.framesRendered();
        ASSERT_TRUE(waitUntil([&] { return engine.framesRendered() >= endedBy + 4 * kAfterFrames; }));
        EXPECT_TRUE(log.failures.empty()) << failuresText(log);
        EXPECT_EQ(log.ready, 1);
        EXPECT_TRUE(stream.ready());
    }
    EXPECT_EQ(events.ended, (std::vector<std::uint32_t>{1, 2}));
    // The device opened again begins a new file.
    expectPlayedExactly(alsa->played(), renderedOffline(tone(2, kToneFrames), kToneFrames + kAfterFrames));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
