// The real sound device against a private PulseAudio server with a null sink.
#include "DeviceTestSupport.h"
#include "audio/device/RtAudioWaveOut.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

std::vector<std::string> Expected(std::initializer_list<std::string> items) { return items; }

} // namespace

// Eight chunks, requeued on Done as the engine does, reach the sink exactly as written.
TEST(RtAudioWaveOut, PlaysWrittenChunksBitExactInOrder) {
    REQUIRE_SOUND_SERVER();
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
    // Stopped as soon as the last chunk is handed over: what the server holds still plays out.
    device.reset();
    device.close();
    ASSERT_TRUE(WaitUntil([&] { return client.Count("close") == 1; }));
    const qint64 captured = capture.Bytes();
    ASSERT_TRUE(WaitUntil([&] { return capture.Bytes() >= captured + 88200; })); // half a second more
    capture.Stop();

    EXPECT_EQ(client.log, Expected({"open", "done 1", "done 2", "done 1", "done 2", "done 1", "done 2", "done 1",
                                    "done 2", "close"}));
    EXPECT_TRUE(client.all_on_ui_thread);

    const std::vector<std::int16_t> samples = capture.Samples();
    std::size_t start = 0;
    while (start < samples.size() && samples[start] == 0) ++start;
    ASSERT_LT(start, samples.size()) << "nothing but silence was captured";
    const long mismatch = FirstMismatch(samples, start, Pattern(0, 8 * ChunkPlayer::kChunkFrames));
    EXPECT_EQ(mismatch, -1) << "first difference at frame " << mismatch / 2 << " of the written sound";
}

// Reset hands back both queued headers at once, even the one being played; Close follows them, once,
// and nothing of that playback comes later. The device then opens again.
TEST(RtAudioWaveOut, ResetReturnsQueuedHeadersAndCloseComesLast) {
    REQUIRE_SOUND_SERVER();
    RtAudioWaveOut device;
    RecordingClient client;
    ChunkPlayer player(device, 2);
    ASSERT_EQ(device.open(WaveFormat{}, &client), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return client.Count("open") == 1; }));
    player.Start();
    ServeEventsFor(100ms); // the first chunk is now part played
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

// The open results the engine turns into messages; a failed open notifies nothing.
TEST(RtAudioWaveOut, OpenRefusals) {
    REQUIRE_SOUND_SERVER();
    auto with = [](auto change) {
        WaveFormat format;
        change(format);
        return format;
    };
    const std::pair<WaveFormat, std::uint32_t> formats[] = {
        {with([](WaveFormat& f) { f.format_tag = 3; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.bits_per_sample = 8; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.channels = 6, f.block_align = 12, f.avg_bytes_per_sec = 529200; }),
         kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.block_align = 2; }), kWaveErrorBadFormat},
        {with([](WaveFormat& f) { f.samples_per_sec = 12345, f.avg_bytes_per_sec = 49380; }), kWaveErrorBadFormat},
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
    if (!server.Start()) {
        if (RunningInCi()) FAIL() << "could not start a private PulseAudio server";
        GTEST_SKIP() << "could not start a private PulseAudio server";
    }
    ScopedEnv address("PULSE_SERVER", server.address());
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
    REQUIRE_SOUND_SERVER();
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
    REQUIRE_SOUND_SERVER();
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
