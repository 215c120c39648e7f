// PulseStream and its sinks against private PulseAudio servers: what the engine renders reaches the sink
// unchanged, every way the server can be missing or fail is told once and on the window's thread, a hung
// server blocks nothing, and two sinks of one description are told apart.
#include "DeviceTestSupport.h"
#include "PulseTestServer.h"
#include "audio/device/PulseOutputList.h"
#include "audio/device/PulseServerCheck.h"
#include "audio/device/PulseSoundCards.h"
#include "audio/device/PulseStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr std::int64_t kToneFrames = 4410;

class Reports : public SoundStreamListener {
public:
    void streamReady() override {
        onWindowThread_ = onWindowThread_ && QThread::currentThread() == QCoreApplication::instance()->thread();
        ++ready;
    }
    void streamFailed(StreamError error, const QString& text) override {
        onWindowThread_ = onWindowThread_ && QThread::currentThread() == QCoreApplication::instance()->thread();
        failures.push_back(error);
        detail = text;
    }
    bool onWindowThread() const { return onWindowThread_; }

    int ready = 0;
    std::vector<StreamError> failures;
    QString detail;

private:
    bool onWindowThread_ = true;
};

class EngineEvents : public SoundEngineListener {
public:
    void stepStarted(std::uint32_t, int, EdgeNs soundsAtNs) override { startedAtNs = soundsAtNs; }
    void stepEnded(std::uint32_t, int, EdgeNs) override {}
    void playbackEnded(std::uint32_t, EdgeNs) override { ++ended; }
    EdgeNs startedAtNs = 0;
    int ended = 0;
};

// 100 ms of 1000 Hz on both channels.
std::unique_ptr<Playback> tone(std::uint32_t id) {
    PlaybackLevels levels;
    levels.leftAmplitude = 0.5;
    levels.rightAmplitude = 0.25;
    auto playback = std::make_unique<Playback>(id, levels);
    PlaybackStep step;
    step.frequency = 1000.0;
    step.frames = kToneFrames;
    playback->steps.push_back(step);
    return playback;
}

// The frames of a stereo capture that are not silent on both channels: silence the server adds when the
// stream runs dry for a moment drops out, a lost or repeated frame of the tone does not.
std::vector<std::int16_t> soundOnly(const std::vector<std::int16_t>& samples) {
    std::vector<std::int16_t> sound;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
        if (samples[at] == 0 && samples[at + 1] == 0) continue;
        sound.push_back(samples[at]);
        sound.push_back(samples[at + 1]);
    }
    return sound;
}

// What the engine renders for tone(1), without a sound server, in blocks of another size than the stream's.
std::vector<std::int16_t> renderedOffline() {
    SoundEngine engine;
    engine.play(tone(1));
    std::vector<std::int16_t> out(2 * 2 * kToneFrames);
    for (std::size_t at = 0; at < out.size(); at += 2 * 441) engine.render(out.data() + at, 441, 0);
    EngineEvents events;
    engine.deliver(events);
    return soundOnly(out);
}

// Plays tone(id) and waits until the engine has played it out and the sink ~300 ms more.
bool playTone(SoundEngine& engine, PulseStream& stream, std::uint32_t id) {
    EngineEvents events;
    auto playback = tone(id);
    const auto playedAt = std::chrono::steady_clock::now();
    engine.play(std::move(playback));
    stream.wake();
    if (!waitUntil([&] {
            engine.deliver(events);
            return events.ended == 1;
        }))
        return false;
    // For the record, not asserted: the delay from the command to its sound, as the stream reckons it.
    std::printf("play() to sound: %.1f ms\n",
                static_cast<double>(events.startedAtNs - playedAt.time_since_epoch().count()) / 1e6);
    serveEventsFor(300ms);
    return true;
}

// The JSON that pactl prints for `what`.
QJsonArray pactlList(const std::string& what, bool brief = true) {
    std::string out;
    std::vector<std::string> command = {"pactl", "-f", "json", "list", what};
    if (brief) command.push_back("short");
    if (runProgram(command, &out) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
}

// Our stream (the only playback stream) is paused.
bool streamCorked() {
    const QJsonArray inputs = pactlList("sink-inputs", false);
    return inputs.size() == 1 && inputs[0].toObject()["corked"].toBool();
}

// The name of the sink the server plays our stream to (it is the only playback stream), or "".
std::string sinkOfStream() {
    const QJsonArray inputs = pactlList("sink-inputs");
    if (inputs.size() != 1) return {};
    const int index = inputs[0].toObject()["sink"].toInt(-1);
    for (const QJsonValue& sink : pactlList("sinks"))
        if (sink.toObject()["index"].toInt(-2) == index) return sink.toObject()["name"].toString().toStdString();
    return {};
}

} // namespace

// The stream is ready once, pauses while the engine is idle, and once woken renders the engine's blocks
// straight into the sink: the monitor holds the tone sample for sample as the engine renders it alone. A
// server that dies later loses the stream.
TEST(PulseStream, PlaysWhatTheEngineRendersAndIsLostWithItsServer) {
    PulseTestServer server;
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(pulseServerReachable());
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());

    SoundEngine engine;
    PulseStreamConfig config;
    config.idleCorkMs = 300;
    PulseStream stream(engine, config);
    Reports reports;
    stream.setListener(&reports);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return reports.ready > 0 || !reports.failures.empty(); }));
    ASSERT_EQ(reports.ready, 1) << reports.detail.toStdString();
    EXPECT_TRUE(stream.ready());
    ASSERT_TRUE(waitUntil([&] { return stream.latencyNs() > 0; }, 5s));
    serveEventsFor(100ms); // the buffer filled
    std::printf("stream latency: %.1f ms\n", static_cast<double>(stream.latencyNs()) / 1e6);
    stream.open(); // ready already: no second report
    ASSERT_TRUE(waitUntil(streamCorked, 5s));

    ASSERT_TRUE(playTone(engine, stream, 1)); // heard only if wake() resumed the stream
    EXPECT_TRUE(waitUntil(streamCorked, 5s)); // and paused again once idle
    capture.stop();
    const std::vector<std::int16_t> played = soundOnly(capture.samples());
    const std::vector<std::int16_t> expected = renderedOffline();
    ASSERT_GT(expected.size(), 2u * kToneFrames * 9 / 10);
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_EQ(firstMismatch(played, 0, expected), -1);

    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !reports.failures.empty(); }, 5s));
    serveEventsFor(200ms);
    EXPECT_EQ(reports.ready, 1);
    EXPECT_EQ(reports.failures, std::vector<StreamError>{StreamError::Lost});
    EXPECT_FALSE(stream.ready());
    EXPECT_TRUE(stream.outputs().empty());
    EXPECT_TRUE(reports.onWindowThread());
}

namespace {

// An open-ended 1000 Hz tone at `amplitude` on both channels.
std::unique_ptr<Playback> steadyTone(std::uint32_t id, double amplitude) {
    PlaybackLevels levels;
    levels.leftAmplitude = amplitude;
    levels.rightAmplitude = amplitude / 2;
    auto playback = std::make_unique<Playback>(id, levels);
    PlaybackStep step;
    step.frequency = 1000.0;
    playback->steps.push_back(step);
    return playback;
}

// steadyTone(1, amplitude) as the engine renders it alone: `frames` frames from its first.
std::vector<std::int16_t> steadyToneOffline(double amplitude, std::int64_t frames) {
    SoundEngine engine;
    engine.play(steadyTone(1, amplitude));
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
    for (std::int64_t at = 0; at < frames; at += 1000)
        engine.render(out.data() + 2 * at, static_cast<int>(std::min<std::int64_t>(1000, frames - at)), 0);
    return out;
}

// How many frames of `samples` from frame `at` on equal `reference` from its start.
std::int64_t framesMatching(const std::vector<std::int16_t>& samples, std::int64_t at,
                            const std::vector<std::int16_t>& reference, std::int64_t from = 0) {
    std::int64_t n = 0;
    while (2 * (at + n) + 1 < static_cast<std::int64_t>(samples.size()) &&
           2 * (from + n) + 1 < static_cast<std::int64_t>(reference.size()) &&
           samples[2 * (at + n)] == reference[2 * (from + n)] &&
           samples[2 * (at + n) + 1] == reference[2 * (from + n) + 1])
        ++n;
    return n;
}

} // namespace

// A steady tone is rendered far ahead of the sink, and a command renders it again from the next moment
// still to come: two level changes and a stop under way leave in the monitor the tone at each level, each
// begun anew from its first frame, without a gap, a lost or a repeated frame, and then silence.
TEST(PulseStream, RendersASteadyToneAgainForEachCommand) {
    PulseTestServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());

    SoundEngine engine;
    PulseStream stream(engine);
    Reports reports;
    stream.setListener(&reports);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return reports.ready > 0 || !reports.failures.empty(); }));
    ASSERT_EQ(reports.ready, 1) << reports.detail.toStdString();
    serveEventsFor(200ms);

    const std::vector<double> amplitudes = {0.5, 0.3, 0.7};
    EngineEvents events;
    engine.play(steadyTone(1, amplitudes[0]));
    stream.wake();
    for (std::size_t k = 1; k < amplitudes.size(); ++k) {
        serveEventsFor(700ms);
        engine.replace(steadyTone(1, amplitudes[k]));
        stream.wake();
    }
    serveEventsFor(700ms);
    engine.stop(1);
    stream.wake();
    ASSERT_TRUE(waitUntil([&] {
        engine.deliver(events);
        return events.ended == 1;
    }));
    serveEventsFor(500ms);
    capture.stop();
    // The commands came while the tone was rendered far ahead (a machine too busy to keep it so would
    // show here), and what follows holds whatever path each took.
    EXPECT_GT(stream.rendersAgain(), 0);

    const std::vector<std::int16_t> samples = capture.samples();
    std::int64_t at = 0;
    while (2 * at + 1 < static_cast<std::int64_t>(samples.size()) && samples[2 * at] == 0 && samples[2 * at + 1] == 0)
        ++at;
    ASSERT_LT(2 * at, static_cast<std::int64_t>(samples.size())) << "nothing was heard";
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        const std::vector<std::int16_t> reference = steadyToneOffline(amplitudes[k], 5 * kSampleRate);
        // A tone begins at phase 0: its first frame is silent, or may equal the last level's at that frame.
        std::int64_t matched = framesMatching(samples, at, reference);
        for (int early = 1; early <= 2 && at >= early && matched < kSampleRate / 10; ++early)
            matched = std::max(matched, framesMatching(samples, at - early, reference) - early);
        // On a machine slowed down enough (as under ThreadSanitizer) the sink may have taken a few
        // milliseconds of the old level before the new one arrived: the new one then sounds from a later
        // frame of its own, still without a gap or a repeated frame.
        for (std::int64_t late = 1; late <= kSampleRate / 20 && matched < kSampleRate / 10; ++late)
            matched = framesMatching(samples, at, reference, late);
        EXPECT_GT(matched, kSampleRate / 10) << "level " << k << " from frame " << at;
        at += matched;
    }
    std::int64_t afterStop = 0;
    while (2 * (at + afterStop) + 1 < static_cast<std::int64_t>(samples.size())) {
        EXPECT_EQ(samples[2 * (at + afterStop)], 0) << "frame " << at + afterStop << " after the stop";
        if (samples[2 * (at + afterStop)] != 0) break;
        ++afterStop;
    }
    EXPECT_GT(afterStop, kSampleRate / 10);
}

// No server at the address: NoServer, told once with the server library's words, and nothing listed.
TEST(PulseStream, WithoutServerTellsNoServer) {
    QTemporaryDir dir;
    ScopedEnv address("PULSE_SERVER", "unix:" + dir.filePath("none").toStdString());
    EXPECT_FALSE(pulseServerReachable());
    EXPECT_FALSE(listPulseOutputs(2000).has_value());

    SoundEngine engine;
    PulseStream stream(engine);
    Reports reports;
    stream.setListener(&reports);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return !reports.failures.empty(); }, 5s));
    serveEventsFor(200ms);
    EXPECT_EQ(reports.failures, std::vector<StreamError>{StreamError::NoServer});
    EXPECT_FALSE(reports.detail.isEmpty());
    EXPECT_EQ(reports.ready, 0);
    EXPECT_FALSE(stream.ready());
    EXPECT_TRUE(reports.onWindowThread());
}

// A server without any sink: NoOutput, told once, without a stream ever being made. A sink plugged in
// later is seen, the stream opens on it, and is lost when the sink goes and there is none to move to.
TEST(PulseStream, ServerWithoutSinkTellsNoOutputAndFollowsItsSinks) {
    PulseTestServer server;
    ASSERT_TRUE(server.start(false));
    EXPECT_TRUE(pulseServerReachable());
    const auto listed = listPulseOutputs(5000);
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());

    SoundEngine engine;
    PulseStream stream(engine);
    Reports reports;
    stream.setListener(&reports);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return !reports.failures.empty(); }, 5s));
    serveEventsFor(200ms);
    EXPECT_EQ(reports.failures, std::vector<StreamError>{StreamError::NoOutput});
    EXPECT_EQ(reports.ready, 0);
    EXPECT_TRUE(pactlList("sink-inputs").isEmpty());
    EXPECT_TRUE(stream.outputs().empty());

    ASSERT_TRUE(server.addNullSink("late", "Plugged in"));
    ASSERT_TRUE(waitUntil([&] { return stream.outputs().size() == 1; }, 5s));
    EXPECT_EQ(stream.outputs()[0].shownName, "Plugged in");
    EXPECT_TRUE(stream.outputs()[0].isDefault);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return reports.ready == 1; }, 5s));
    ASSERT_EQ(runProgram({"pactl", "unload-module", "module-null-sink"}), 0);
    ASSERT_TRUE(waitUntil([&] { return reports.failures.size() == 2; }, 5s));
    serveEventsFor(200ms);
    EXPECT_EQ(reports.failures, (std::vector<StreamError>{StreamError::NoOutput, StreamError::Lost}));
    EXPECT_EQ(reports.ready, 1);
    EXPECT_TRUE(stream.outputs().empty());
}

// A server that stops answering (SIGSTOP) blocks nothing: a ready stream is destroyed at once, a new one
// gives up after its answer time with NotAnswering and is destroyed at once too, and the listing gives up.
TEST(PulseStream, HungServerBlocksNothing) {
    PulseTestServer server;
    ASSERT_TRUE(server.start());
    SoundEngine engine;
    Reports reports;
    auto stream = std::make_unique<PulseStream>(engine);
    stream->setListener(&reports);
    stream->open();
    ASSERT_TRUE(waitUntil([&] { return reports.ready == 1; }));

    server.hang();
    QElapsedTimer clock;
    clock.start();
    stream.reset();
    EXPECT_LT(clock.elapsed(), 2000);

    PulseStreamConfig config;
    config.answerTimeoutMs = 1000;
    stream = std::make_unique<PulseStream>(engine, config);
    stream->setListener(&reports);
    clock.restart();
    stream->open();
    EXPECT_LT(clock.elapsed(), 500); // open only asks
    ASSERT_TRUE(waitUntil([&] { return !reports.failures.empty(); }, 10s));
    serveEventsFor(200ms);
    EXPECT_EQ(reports.failures, std::vector<StreamError>{StreamError::NotAnswering});
    EXPECT_EQ(reports.ready, 1);
    clock.restart();
    stream.reset();
    EXPECT_LT(clock.elapsed(), 2000);

    clock.restart();
    EXPECT_FALSE(listPulseOutputs(500).has_value());
    EXPECT_LT(clock.elapsed(), 2000);
    server.resume();
}

// Two sinks of one description are listed under two names, each of which finds its own sink: an output
// that is not there is refused, the stream opens on the first of the two and moves to the second while
// idle, and the tone then sounds on the second alone.
TEST(PulseSoundCards, TellsApartTwoSinksOfOneDescription) {
    PulseTestServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.addNullSink("dongle_a", "USB Audio"));
    ASSERT_TRUE(server.addNullSink("dongle_b", "USB Audio"));
    QTemporaryDir dir;
    MonitorCapture first(dir.filePath("a.wav"), "dongle_a.monitor");
    MonitorCapture second(dir.filePath("b.wav"), "dongle_b.monitor");
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());

    SoundEngine engine;
    PulseStream stream(engine);
    PulseSoundCards cards(stream);
    Reports reports;
    stream.setListener(&reports);
    cards.use("Nowhere");
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return !reports.failures.empty(); }, 5s));
    EXPECT_EQ(reports.failures, std::vector<StreamError>{StreamError::NoSuchOutput});

    const QList<SoundCard> outputs = cards.outputs();
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_TRUE(outputs[0].isDefault);
    EXPECT_FALSE(outputs[1].isDefault || outputs[2].isDefault);
    EXPECT_EQ(outputs[1].name, "USB Audio (dongle_a)");
    EXPECT_EQ(outputs[2].name, "USB Audio (dongle_b)");
    EXPECT_NE(outputs[0].name, outputs[1].name);
    const auto listed = listPulseOutputs(5000);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QString::fromStdString((*listed)[i].shownName), outputs[i].name);

    cards.use(outputs[1].name);
    stream.open();
    ASSERT_TRUE(waitUntil([&] { return reports.ready == 1; }, 5s));
    EXPECT_EQ(sinkOfStream(), "dongle_a");
    cards.use(outputs[2].name);
    ASSERT_TRUE(waitUntil([&] { return sinkOfStream() == "dongle_b"; }, 5s));

    ASSERT_TRUE(playTone(engine, stream, 1));
    first.stop();
    second.stop();
    EXPECT_TRUE(soundOnly(first.samples()).empty());
    EXPECT_EQ(soundOnly(second.samples()), renderedOffline());
    EXPECT_EQ(reports.failures.size(), 1u);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
