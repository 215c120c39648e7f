// The real sound device against private PulseAudio servers with a null sink, one per test.
#include "DeviceTestSupport.h"
#include "audio/device/RtAudioWaveOut.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;

namespace {

std::vector<std::string> Expected(std::initializer_list<std::string> items) { return items; }

// The runs of sound in a capture, as [first, end) frames: the pattern has no all-zero frame.
std::vector<std::pair<std::size_t, std::size_t>> SoundRuns(const std::vector<std::int16_t>& samples) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t frame = 0; 2 * frame + 1 < samples.size(); ++frame) {
        if (samples[2 * frame] == 0 && samples[2 * frame + 1] == 0) continue;
        if (runs.empty() || runs.back().second != frame) runs.emplace_back(frame, frame);
        runs.back().second = frame + 1;
    }
    return runs;
}

// The sound server's playback streams, one line each ("index sink client format ...").
std::vector<std::string> ServerStreams() {
    std::string out;
    if (RunProgram({"pactl", "list", "short", "sink-inputs"}, &out) != 0) return {"pactl failed"};
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        if (end > at) lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace

// Eight chunks, requeued on Done as the engine does, reach the sink exactly as written, in order,
// none lost or repeated, the last one played to its end.
TEST(RtAudioWaveOut, PlaysWrittenChunksBitExactInOrder) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.Start());

    RtAudioWaveOut device;
    RecordingClient client;
    ChunkPlayer player(device, 8);
    client.on_open = [&] { player.Start(); };
    client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return client.Count("done") == 8; }));
    // Reset once the last chunk is handed over: it ends the sound after that chunk.
    device.reset();
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    const qint64 captured = capture.Bytes();
    ASSERT_TRUE(WaitUntil([&] { return capture.Bytes() >= captured + 88200; })); // half a second more
    capture.Stop();

    EXPECT_EQ(client.log, Expected({"open", "done 1", "done 2", "done 1", "done 2", "done 1", "done 2", "done 1",
                                    "done 2", "close"}));
    EXPECT_TRUE(client.all_on_ui_thread);

    const std::vector<std::int16_t> written = Pattern(0, 8 * ChunkPlayer::kChunkFrames);
    std::size_t silent_frames = 0;
    const std::vector<std::int16_t> sound = SoundWithoutGaps(capture.Samples(), written.size(), silent_frames);
    RecordProperty("silent_frames_inserted", static_cast<int>(silent_frames));
    const long mismatch = FirstMismatch(sound, 0, written);
    EXPECT_EQ(mismatch, -1) << "first difference at frame " << mismatch / 2 << " of the written sound";
}

// Reset hands back both queued headers at once, even the one being played; Close follows them, once,
// and nothing of that playback comes later. The device then opens again.
TEST(RtAudioWaveOut, ResetReturnsQueuedHeadersAndCloseComesLast) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioWaveOut device;
    RecordingClient client;
    ChunkPlayer player(device, 2);
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return client.Count("open") == 1; }));
    player.Start();
    ServeEventsFor(50ms); // the stream has taken the first chunk in part, maybe whole, maybe not yet
    device.reset();
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    ServeEventsFor(600ms); // longer than both chunks would have played
    EXPECT_EQ(client.log, Expected({"open", "done 1", "done 2", "close"}));

    RecordingClient again;
    ASSERT_EQ(device.open(WaveFormat{}, &again), kWaveOk);
    device.close(); // before Open is even delivered: Open still comes first
    ASSERT_TRUE(WaitUntil([&] { return again.Count("close") == 1; }));
    EXPECT_EQ(again.log, Expected({"open", "close"}));
    EXPECT_TRUE(client.all_on_ui_thread && again.all_on_ui_thread);
}

// Playbacks one after another on one device: each sounds from its start until its reset, cut there
// (well before the end of what was written) and bit-exact up to the cut; the next begins after it,
// with silence between.
TEST(RtAudioWaveOut, EachPlaybackSoundsUntilItsResetThenTheNextFollows) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    QTemporaryDir dir;
    MonitorCapture capture(dir.filePath("capture.wav"));
    ASSERT_TRUE(capture.Start());
    RtAudioWaveOut device;
    for (int i = 0; i < 3; ++i) {
        RecordingClient client;
        ChunkPlayer player(device, 2); // 500 ms written
        client.on_open = [&] { player.Start(); };
        ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
        ServeEventsFor(std::chrono::milliseconds(60 + 60 * i));
        device.reset();
        ASSERT_TRUE(WaitUntil([&] { return client.Count("done") == 2; }));
        device.close();
        ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
        EXPECT_EQ(client.log, Expected({"open", "done 1", "done 2", "close"}));
    }
    ServeEventsFor(600ms); // the last one plays out
    capture.Stop();

    const std::vector<std::int16_t> samples = capture.Samples();
    const auto runs = SoundRuns(samples);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& [first, end] : runs) {
        EXPECT_LT(end - first, 2 * ChunkPlayer::kChunkFrames);
        EXPECT_EQ(FirstMismatch(samples, 2 * first, Pattern(0, end - first)), -1);
    }
}

// A stream is kept between playbacks, and closed once nothing has been open for the idle time.
TEST(RtAudioWaveOut, KeepsItsStreamBetweenPlaybacksAndClosesItWhenIdle) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioWaveOut device({.output_name = {}, .idle_close_ms = 1500});
    RecordingClient client;
    auto play_once = [&] {
        const int closes = client.Count("close");
        ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
        device.close();
        ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == closes + 1; }));
    };
    play_once();
    const std::vector<std::string> streams = ServerStreams();
    ASSERT_EQ(streams.size(), 1u);
    play_once();
    EXPECT_EQ(ServerStreams(), streams); // the same stream, not a new one
    EXPECT_TRUE(WaitUntil([&] { return ServerStreams().empty(); }, 10s));
    play_once(); // and a new one when needed again
    EXPECT_EQ(ServerStreams().size(), 1u);
}

// A server that goes away while the stream idles: the next open finds no sound system, notifying nothing.
TEST(RtAudioWaveOut, ServerLostWhileIdleIsNoticedAtTheNextOpen) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioWaveOut device;
    RecordingClient client;
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    server.Kill();
    ServeEventsFor(300ms);
    RecordingClient again;
    EXPECT_EQ(device.open(WaveFormat{}, &again), kWaveErrorNoDriver);
    ServeEventsFor(100ms);
    EXPECT_TRUE(again.log.empty());
    EXPECT_EQ(client.log, Expected({"open", "close"}));
}

// The open results the engine turns into messages; a failed open notifies nothing.
TEST(RtAudioWaveOut, OpenRefusals) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    auto with = [](auto change) {
        WaveFormat format;
        change(format);
        return format;
    };
    const std::pair<WaveFormat, std::uint32_t> formats[] = {
        {with([](WaveFormat& f) { f.format_tag = 3; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.bits_per_sample = 8; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.channels = 6; f.block_align = 12; f.avg_bytes_per_sec = 529200; }),
         kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.block_align = 2; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.samples_per_sec = 12345; f.avg_bytes_per_sec = 49380; }), kWaveErrorBadFormat},
    };
    RecordingClient client;
    RtAudioWaveOut device;
    for (const auto& [format, result] : formats) EXPECT_EQ(device.open(format, &client), result);

    RtAudioWaveOut named({.output_name = "no such output"});
    EXPECT_EQ(named.open(WaveFormat{}, &client), kWaveErrorBadDeviceId);

    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    EXPECT_EQ(device.open(WaveFormat{}, &client), kWaveErrorAllocated); // one stream at a time
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    ServeEventsFor(100ms);
    EXPECT_EQ(client.log, Expected({"open", "close"}));
}

// With no server and no card there is no output device at all.
TEST(RtAudioWaveOut, NoServerMeansNoDriver) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    QTemporaryDir dir;
    ScopedEnv server("PULSE_SERVER", "unix:" + dir.filePath("pulse/native").toStdString());
    RtAudioWaveOut device;
    RecordingClient client;
    EXPECT_EQ(device.open(WaveFormat{}, &client), kWaveErrorNoDriver);
    ServeEventsFor(200ms);
    EXPECT_TRUE(client.log.empty());
}

// A server that dies mid-play: the client hears of it, gets every queued header back, and Close
// still follows close().
TEST(RtAudioWaveOut, ServerDyingMidPlayStillReturnsHeadersAndCloses) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioWaveOut device;
    RecordingClient client;
    ChunkPlayer player(device, 1000);
    client.on_open = [&] { player.Start(); };
    client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
    client.on_error = [&] { player.requeue = false; };
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return client.Count("done") >= 1; }));

    QElapsedTimer since_kill;
    server.Kill();
    since_kill.start();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("error") == 1; }));
    RecordProperty("device_lost_notice_ms", static_cast<int>(since_kill.elapsed()));
    ASSERT_TRUE(WaitUntil([&] { return client.Count("done") == player.written(); }));

    device.reset();
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    ServeEventsFor(100ms);
    EXPECT_EQ(client.Count("error 6"), 1);
    EXPECT_EQ(client.Count("done"), player.written());
    EXPECT_EQ(client.Count("close"), 1);
    EXPECT_EQ(client.log.back(), "close");
}

// Destroying an open device stops it quietly: its client hears nothing more.
TEST(RtAudioWaveOut, DestroyedWhilePlayingNotifiesNothingMore) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RecordingClient client;
    std::size_t heard = 0;
    {
        RtAudioWaveOut device;
        ChunkPlayer player(device, 1000);
        client.on_open = [&] { player.Start(); };
        client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
        ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
        ASSERT_TRUE(WaitUntil([&] { return client.Count("done") >= 1; }));
        heard = client.log.size();
    }
    ServeEventsFor(400ms);
    EXPECT_EQ(client.log.size(), heard);
}

// A handler may wait in a nested event loop (a message box, a stop that waits for Close): the
// notifications raised meanwhile reach it there, in order.
TEST(RtAudioWaveOut, NotificationsReachANestedEventLoop) {
    PrivateSoundServer server;
    START_SOUND_SERVER(server);
    RtAudioWaveOut device;
    RecordingClient client;
    ChunkPlayer player(device, 3);
    bool waited = false;
    client.on_open = [&] {
        player.Start();
        waited = WaitUntil([&] { return client.Count("done") == 1; });
    };
    client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return client.Count("done") == 3; }));
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(client.log, Expected({"open", "done 1", "done 2", "done 1", "close"}));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
