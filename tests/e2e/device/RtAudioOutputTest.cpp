// The real sound device against private PulseAudio servers with a null sink, one per test.
#include "DeviceTestSupport.h"
#include "audio/device/RtAudioDevices.h"
#include "audio/device/RtAudioOutput.h"
#include "audio/SoftEdges.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

std::vector<std::string> expected(std::initializer_list<std::string> items) { return items; }

// The runs of sound in a capture, as [first, end) frames: the pattern has no all-zero frame.
std::vector<std::pair<std::size_t, std::size_t>> soundRuns(const std::vector<std::int16_t>& samples) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t frame = 0; 2 * frame + 1 < samples.size(); ++frame) {
        if (samples[2 * frame] == 0 && samples[2 * frame + 1] == 0) continue;
        if (runs.empty() || runs.back().second != frame) runs.emplace_back(frame, frame);
        runs.back().second = frame + 1;
    }
    return runs;
}

// The sound server's playback streams, one line each ("index sink client format ...").
std::vector<std::string> serverStreams() {
    std::string out;
    if (runProgram({"pactl", "list", "short", "sink-inputs"}, &out) != 0) return {"pactl failed"};
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        if (end > at) lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Frames of a stereo capture that are not silent on both channels.
std::size_t soundFrames(const std::vector<std::int16_t>& samples) {
    std::size_t frames = 0;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) frames += samples[at] != 0 || samples[at + 1] != 0;
    return frames;
}

} // namespace

// Eight chunks, requeued on Done as the engine does, reach the sink exactly as written, in order,
// none lost or repeated, the last one played to its end.
TEST(RtAudioOutput, PlaysWrittenChunksBitExactInOrder) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());

    RtAudioOutput device;
    RecordingClient client;
    ChunkPlayer player(device, 8);
    client.onOpen = [&] { player.start(); };
    client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    ASSERT_TRUE(waitUntil([&] { return client.count("done") == 8; }));
    // Reset once the last chunk is handed over: it ends the sound after that chunk.
    device.reset();
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    const qint64 captured = capture.bytes();
    ASSERT_TRUE(waitUntil([&] { return capture.bytes() >= captured + 88200; })); // half a second more
    capture.stop();

    EXPECT_EQ(client.log, expected({"open", "done 1", "done 2", "done 1", "done 2", "done 1", "done 2", "done 1",
                                    "done 2", "close"}));
    EXPECT_TRUE(client.allOnUiThread);

    const std::vector<std::int16_t> written = pattern(0, 8 * ChunkPlayer::kChunkFrames);
    std::size_t silentFrames = 0;
    const std::vector<std::int16_t> sound = soundWithoutGaps(capture.samples(), written.size(), silentFrames);
    RecordProperty("silent_frames_inserted", static_cast<int>(silentFrames));
    const long mismatch = firstMismatch(sound, 0, written);
    EXPECT_EQ(mismatch, -1) << "first difference at frame " << mismatch / 2 << " of the written sound";
}

// Reset hands back both queued headers at once, even the one being played; Close follows them, once,
// and nothing of that playback comes later. The device then opens again.
TEST(RtAudioOutput, ResetReturnsQueuedHeadersAndCloseComesLast) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioOutput device;
    RecordingClient client;
    ChunkPlayer player(device, 2);
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    ASSERT_TRUE(waitUntil([&] { return client.count("open") == 1; }));
    player.start();
    serveEventsFor(50ms); // the stream has taken the first chunk in part, maybe whole, maybe not yet
    device.reset();
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    serveEventsFor(600ms); // longer than both chunks would have played
    EXPECT_EQ(client.log, expected({"open", "done 1", "done 2", "close"}));

    RecordingClient again;
    ASSERT_EQ(device.open(PcmFormat{}, &again), kDeviceOk);
    device.close(); // before Open is even delivered: Open still comes first
    ASSERT_TRUE(waitUntil([&] { return again.count("close") == 1; }));
    EXPECT_EQ(again.log, expected({"open", "close"}));
    EXPECT_TRUE(client.allOnUiThread && again.allOnUiThread);
}

// Playbacks one after another on one device: each sounds from its start until its reset, cut there
// (well before the end of what was written) and bit-exact up to the cut; the next begins after it,
// with silence between.
TEST(RtAudioOutput, EachPlaybackSoundsUntilItsResetThenTheNextFollows) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());
    RtAudioOutput device;
    for (int i = 0; i < 3; ++i) {
        RecordingClient client;
        ChunkPlayer player(device, 2); // 500 ms written
        client.onOpen = [&] { player.start(); };
        ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
        serveEventsFor(std::chrono::milliseconds(60 + 60 * i));
        device.reset();
        ASSERT_TRUE(waitUntil([&] { return client.count("done") == 2; }));
        device.close();
        ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
        EXPECT_EQ(client.log, expected({"open", "done 1", "done 2", "close"}));
    }
    serveEventsFor(600ms); // the last one plays out
    capture.stop();

    const std::vector<std::int16_t> samples = capture.samples();
    const auto runs = soundRuns(samples);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& [first, end] : runs) {
        EXPECT_LT(end - first, 2 * ChunkPlayer::kChunkFrames);
        EXPECT_EQ(firstMismatch(samples, 2 * first, pattern(0, end - first)), -1);
    }
}

// Timed edges: a start and an end given their due times land on those frames although the calls come
// late (within the stream's tolerance), so the lengths and the gap are exact to the frame. An end called
// for long after its frame has gone lands as early as still possible and is counted as late.
TEST(RtAudioOutput, TimedEdgesLandOnTheirFramesWhenTheCallsComeLate) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());
    RtAudioOutput device;
    auto nowNs = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    constexpr std::int64_t kMs = 1'000'000;
    // One playback: opened at `startAt` and ended at `stopAt`, the calls made `startLateMs` and
    // `stopLateMs` after their due times.
    auto play = [&](std::int64_t startAt, std::int64_t stopAt, int startLateMs, int stopLateMs) {
        RecordingClient client;
        ChunkPlayer player(device, 2);
        client.onOpen = [&] { player.start(); };
        serveEventsFor(std::chrono::milliseconds(std::max<std::int64_t>(0, (startAt - nowNs()) / kMs + startLateMs)));
        ASSERT_EQ(device.open(PcmFormat{}, &client, startAt), kDeviceOk);
        serveEventsFor(std::chrono::milliseconds(std::max<std::int64_t>(0, (stopAt - nowNs()) / kMs + stopLateMs)));
        device.reset(stopAt);
        ASSERT_TRUE(waitUntil([&] { return client.count("done") == 2; }));
        device.close();
        ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    };
    const std::int64_t warm = nowNs(); // a first playback lets the new stream settle
    play(warm, warm + 50 * kMs, 0, 0);
    serveEventsFor(300ms);
    const std::uint64_t lateBefore = device.lateEdges();
    const std::int64_t t0 = nowNs() + 20 * kMs;
    play(t0, t0 + 100 * kMs, 15, 15);             // 4410 frames
    play(t0 + 140 * kMs, t0 + 240 * kMs, 15, 15); // 1764 frames later, 4410 frames
    EXPECT_EQ(device.lateEdges(), lateBefore);
    const std::int64_t t1 = nowNs() + 20 * kMs;
    play(t1, t1 + 10 * kMs, 0, 400); // its end is called for 400 ms late
    EXPECT_EQ(device.lateEdges(), lateBefore + 1);
    serveEventsFor(600ms);
    capture.stop();

    const auto runs = soundRuns(capture.samples());
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].second - runs[1].first, 4410u);
    EXPECT_EQ(runs[2].first - runs[1].second, 1764u);
    EXPECT_EQ(runs[2].second - runs[2].first, 4410u);
    EXPECT_GT(runs[3].second - runs[3].first, 441u); // longer than due: its frames had gone
}

// Soft edges: a stop at the moment of the call (a user's Stop) ends the playback with the fall, the last
// frames before the stop scaled by the raised cosine down to 0; every frame before them is as written.
TEST(RtAudioOutput, StopFadesOutTheLastFrames) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.start());
    RtAudioOutput device;
    constexpr int kFade = 441; // 10 ms
    device.setFadeOutFrames(kFade);
    RecordingClient client;
    ChunkPlayer player(device, 2);
    client.onOpen = [&] { player.start(); };
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    serveEventsFor(150ms);
    device.reset();
    ASSERT_TRUE(waitUntil([&] { return client.count("done") == 2; }));
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    serveEventsFor(600ms);
    capture.stop();

    const std::vector<std::int16_t> samples = capture.samples();
    const auto runs = soundRuns(samples);
    ASSERT_EQ(runs.size(), 1u);
    const std::size_t first = runs[0].first;
    const std::vector<std::int16_t> written = pattern(0, runs[0].second - first + kFade);
    // The playback's length: the one for which the sound is the written pattern with the fall.
    auto faded = [&](std::size_t length) {
        std::vector<std::int16_t> want(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(2 * length));
        for (std::size_t k = length - kFade; k < length; ++k) scaleFrame(&want[2 * k], softEdgeGain(static_cast<std::int64_t>(length - 1 - k), kFade));
        return want;
    };
    bool found = false;
    for (std::size_t length = runs[0].second - first; length <= runs[0].second - first + 10 && !found; ++length)
        found = firstMismatch(samples, 2 * first, faded(length)) == -1 &&
                std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(2 * (first + length)), samples.end(),
                            [](std::int16_t s) { return s == 0; });
    EXPECT_TRUE(found) << "the sound is not the written pattern faded out over its last " << kFade << " frames";
    EXPECT_GT(runs[0].second - first, 2u * kFade);
}

// A stream is kept between playbacks, and closed once nothing has been open for the idle time.
TEST(RtAudioOutput, KeepsItsStreamBetweenPlaybacksAndClosesItWhenIdle) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioOutput device({.outputName = {}, .idleCloseMs = 1500});
    RecordingClient client;
    auto playOnce = [&] {
        const int closes = client.count("close");
        ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
        device.close();
        ASSERT_TRUE(waitUntil([&] { return client.count("close") == closes + 1; }));
    };
    playOnce();
    const std::vector<std::string> streams = serverStreams();
    ASSERT_EQ(streams.size(), 1u);
    playOnce();
    EXPECT_EQ(serverStreams(), streams); // the same stream, not a new one
    EXPECT_TRUE(waitUntil([&] { return serverStreams().empty(); }, 10s));
    playOnce(); // and a new one when needed again
    EXPECT_EQ(serverStreams().size(), 1u);
}

// A server that goes away while the stream idles: the next open finds no sound system, notifying nothing.
TEST(RtAudioOutput, ServerLostWhileIdleIsNoticedAtTheNextOpen) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioOutput device;
    RecordingClient client;
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    server.kill();
    serveEventsFor(300ms);
    RecordingClient again;
    EXPECT_EQ(device.open(PcmFormat{}, &again), kDeviceErrorNoDriver);
    serveEventsFor(100ms);
    EXPECT_TRUE(again.log.empty());
    EXPECT_EQ(client.log, expected({"open", "close"}));
}

// The open results the engine turns into messages; a failed open notifies nothing.
TEST(RtAudioOutput, OpenRefusals) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    auto with = [](auto change) {
        PcmFormat format;
        change(format);
        return format;
    };
    const std::pair<PcmFormat, std::uint32_t> formats[] = {
        {with([](PcmFormat& f) { f.formatTag = 3; }), kDeviceErrorBadFormat},
        {with([](PcmFormat& f) { f.bitsPerSample = 8; }), kDeviceErrorBadFormat},
        {with([](PcmFormat& f) { f.channels = 6; f.blockAlign = 12; f.avgBytesPerSec = 529200; }),
         kDeviceErrorBadFormat},
        {with([](PcmFormat& f) { f.blockAlign = 2; }), kDeviceErrorBadFormat},
        {with([](PcmFormat& f) { f.samplesPerSec = 12345; f.avgBytesPerSec = 49380; }), kDeviceErrorBadFormat},
    };
    RecordingClient client;
    RtAudioOutput device;
    for (const auto& [format, result] : formats) EXPECT_EQ(device.open(format, &client), result);

    RtAudioOutput named({.outputName = "no such output"});
    EXPECT_EQ(named.open(PcmFormat{}, &client), kDeviceErrorBadId);

    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    EXPECT_EQ(device.open(PcmFormat{}, &client), kDeviceErrorBusy); // one stream at a time
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    serveEventsFor(100ms);
    EXPECT_EQ(client.log, expected({"open", "close"}));
}

// Two null sinks on one server, as a desktop's own card and the one wired to the radio. A device given
// an output by name plays into that sink only. Told another while a playback is open, it plays that
// playback on where it began and the next one on the new output, its stream moved there; told one while
// idle, with nothing left to play, it closes its stream at once.
TEST(RtAudioOutput, PlaysIntoTheChosenOutputOnly) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    const std::string radioCard = "Radio Interface \u00fc";
    ASSERT_TRUE(server.addNullSink("pelmora_radio", radioCard));
    const std::vector<OutputDeviceName> outputs = listOutputs();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].name, "Null Output");
    EXPECT_TRUE(outputs[0].isDefault);
    EXPECT_EQ(outputs[1].name, radioCard);
    EXPECT_FALSE(outputs[1].isDefault);

    QTemporaryDir dir;
    MonitorCapture own(dir.filePath("own.wav"));
    MonitorCapture radio(dir.filePath("radio.wav"), "pelmora_radio.monitor");
    ASSERT_TRUE(own.start());
    ASSERT_TRUE(radio.start());
    RtAudioOutput device({.outputName = radioCard});
    auto playFourChunks = [&](const std::function<void()>& onOpen) {
        RecordingClient client;
        ChunkPlayer player(device, 4);
        client.onOpen = [&] {
            player.start();
            onOpen();
        };
        client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
        ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
        ASSERT_TRUE(waitUntil([&] { return client.count("done") == 4; }));
        device.reset();
        device.close();
        ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
        serveEventsFor(600ms); // what the server holds plays out
    };
    playFourChunks([&] { device.setOutputName({}); }); // the default output, from the next playback on
    playFourChunks([] {});
    EXPECT_EQ(serverStreams().size(), 1u); // the stream on the radio's sink was closed
    device.setOutputName(radioCard);
    EXPECT_TRUE(serverStreams().empty());
    own.stop();
    radio.stop();

    const std::vector<std::int16_t> written = pattern(0, 4 * ChunkPlayer::kChunkFrames);
    for (MonitorCapture* capture : {&radio, &own}) {
        SCOPED_TRACE(capture == &radio ? "radio sink" : "own sink");
        const std::vector<std::int16_t> samples = capture->samples();
        EXPECT_EQ(soundFrames(samples), 4 * ChunkPlayer::kChunkFrames); // one playback, nothing of the other
        std::size_t silentFrames = 0;
        EXPECT_EQ(firstMismatch(soundWithoutGaps(samples, written.size(), silentFrames), 0, written), -1);
    }
}

// With no server and no card there is no output device at all.
TEST(RtAudioOutput, NoServerMeansNoDriver) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    QTemporaryDir dir;
    ScopedEnv server("PULSE_SERVER", "unix:" + dir.filePath("pulse/native").toStdString());
    RtAudioOutput device;
    RecordingClient client;
    EXPECT_EQ(device.open(PcmFormat{}, &client), kDeviceErrorNoDriver);
    serveEventsFor(200ms);
    EXPECT_TRUE(client.log.empty());
}

// A server that dies mid-play: the client hears of it, gets every queued header back, and Close
// still follows close().
TEST(RtAudioOutput, ServerDyingMidPlayStillReturnsHeadersAndCloses) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioOutput device;
    RecordingClient client;
    ChunkPlayer player(device, 1000);
    client.onOpen = [&] { player.start(); };
    client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
    client.onError = [&] { player.requeue = false; };
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    ASSERT_TRUE(waitUntil([&] { return client.count("done") >= 1; }));

    QElapsedTimer sinceKill;
    server.kill();
    sinceKill.start();
    ASSERT_TRUE(waitUntil([&] { return client.count("error") == 1; }));
    RecordProperty("device_lost_notice_ms", static_cast<int>(sinceKill.elapsed()));
    ASSERT_TRUE(waitUntil([&] { return client.count("done") == player.written(); }));

    device.reset();
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    serveEventsFor(100ms);
    EXPECT_EQ(client.count("error 6"), 1);
    EXPECT_EQ(client.count("done"), player.written());
    EXPECT_EQ(client.count("close"), 1);
    EXPECT_EQ(client.log.back(), "close");
}

// Destroying an open device stops it quietly: its client hears nothing more.
TEST(RtAudioOutput, DestroyedWhilePlayingNotifiesNothingMore) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RecordingClient client;
    std::size_t heard = 0;
    {
        RtAudioOutput device;
        ChunkPlayer player(device, 1000);
        client.onOpen = [&] { player.start(); };
        client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
        ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
        ASSERT_TRUE(waitUntil([&] { return client.count("done") >= 1; }));
        heard = client.log.size();
    }
    serveEventsFor(400ms);
    EXPECT_EQ(client.log.size(), heard);
}

// A handler may wait in a nested event loop (a message box, a stop that waits for Close): the
// notifications raised meanwhile reach it there, in order.
TEST(RtAudioOutput, NotificationsReachANestedEventLoop) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioOutput device;
    RecordingClient client;
    ChunkPlayer player(device, 3);
    bool waited = false;
    client.onOpen = [&] {
        player.start();
        waited = waitUntil([&] { return client.count("done") == 1; });
    };
    client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
    ASSERT_EQ(device.open(PcmFormat{}, &client), kDeviceOk);
    ASSERT_TRUE(waitUntil([&] { return client.count("done") == 3; }));
    device.close();
    ASSERT_TRUE(waitUntil([&] { return client.count("close") == 1; }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(client.log, expected({"open", "done 1", "done 2", "done 1", "close"}));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
