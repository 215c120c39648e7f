// Figures of the real sound device on a private PulseAudio null sink (the bench starts its own):
//   pelmora_device_bench timing [runs]          open() to its first frame handed over, close() to Close handled
//   pelmora_device_bench loss [runs]            server killed mid-play to the client's Error
//   pelmora_device_bench sweep [runs] [--load]  bit-exact 2 s plays per buffer size and latency,
//                                               --load with two busy threads competing for the CPU;
//                                               SWEEP_FRAMES=256,512 SWEEP_LATENCY_MS=20,40 choose the grid
#include "DeviceTestSupport.h"
#include "audio/device/RtAudioWaveOut.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void PrintSpread(const char* what, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    std::printf("%-34s median %7.2f ms   min %7.2f   p90 %7.2f   max %7.2f   (n=%zu)\n", what,
                values[values.size() / 2], values.front(), values[values.size() * 9 / 10], values.back(),
                values.size());
}

void Timing(int runs) {
    std::vector<double> open_call, to_callback, to_open_note, to_close;
    RtAudioWaveOut device;
    for (int i = 0; i < runs; ++i) {
        RecordingClient client;
        ChunkPlayer player(device, 2);
        Clock::time_point open_noted, close_noted;
        client.on_open = [&] { open_noted = Clock::now(); player.Start(); };
        client.on_close = [&] { close_noted = Clock::now(); };
        const auto t0 = Clock::now();
        if (device.open(WaveFormat{}, &client) != kWaveOk) {
            std::printf("open failed\n");
            return;
        }
        open_call.push_back(Ms(Clock::now() - t0));
        WaitUntil([&] { return client.Count("open") == 1 && device.playback_start_time() > t0; });
        to_callback.push_back(Ms(device.playback_start_time() - t0));
        to_open_note.push_back(Ms(open_noted - t0));
        ServeEventsFor(50ms);
        device.reset();
        WaitUntil([&] { return client.Count("done") == 2; });
        const auto t1 = Clock::now();
        device.close();
        WaitUntil([&] { return client.Count("close") == 1; });
        to_close.push_back(Ms(close_noted - t1));
    }
    PrintSpread("open() call", open_call);
    PrintSpread("open() to Open handled", to_open_note);
    PrintSpread("open() to first frame handed over", to_callback);
    PrintSpread("close() to Close handled", to_close);
}

void Loss(int runs) {
    std::vector<double> notice;
    for (int i = 0; i < runs; ++i) {
        PrivateSoundServer server;
        if (!server.Start()) {
            std::printf("could not start a private server\n");
            return;
        }
        RtAudioWaveOut device;
        RecordingClient client;
        ChunkPlayer player(device, 1000);
        client.on_open = [&] { player.Start(); };
        client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
        Clock::time_point error_noted;
        client.on_error = [&] { error_noted = Clock::now(); player.requeue = false; };
        if (device.open(WaveFormat{}, &client) != kWaveOk) return;
        WaitUntil([&] { return client.Count("done") >= 1; });
        const auto t0 = Clock::now();
        server.Kill();
        if (!WaitUntil([&] { return client.Count("error") == 1; }, 10s)) {
            std::printf("no Error within 10 s\n");
            continue;
        }
        notice.push_back(Ms(error_noted - t0));
        device.reset();
        device.close();
        WaitUntil([&] { return client.Count("close") == 1; });
    }
    PrintSpread("server killed to Error handled", notice);
}

// One 2 s play of the pattern, captured; true when the capture holds it bit-exact.
bool PlaysExactly(const RtAudioWaveOutConfig& config, const QString& path) {
    MonitorCapture capture(path);
    if (!capture.Start()) return false;
    RtAudioWaveOut device(config);
    RecordingClient client;
    ChunkPlayer player(device, 8);
    client.on_open = [&] { player.Start(); };
    client.on_done = [&](WaveHeader* header) { player.FillAndWrite(header); };
    if (device.open(WaveFormat{}, &client) != kWaveOk) return false;
    WaitUntil([&] { return client.Count("done") == 8; });
    device.reset();
    device.close();
    WaitUntil([&] { return client.Count("close") == 1; });
    const qint64 captured = capture.Bytes();
    WaitUntil([&] { return capture.Bytes() >= captured + 88200; });
    capture.Stop();
    const auto samples = capture.Samples();
    const auto written = Pattern(0, 8 * ChunkPlayer::kChunkFrames);
    std::size_t start = 0;
    while (start < samples.size() && samples[start] == 0) ++start;
    const long mismatch = FirstMismatch(samples, start, written);
    if (mismatch >= 0) {
        std::size_t silent_frames = 0;
        const bool exact_around_gaps = FirstMismatch(SoundWithoutGaps(samples, written.size(), silent_frames), 0,
                                                     written) == -1;
        std::printf("    differs at frame %ld: %zu frames of silence inserted in all; %s\n", mismatch / 2,
                    silent_frames, exact_around_gaps ? "exact around them" : "NOT exact even around them");
    }
    return mismatch == -1;
}

std::vector<unsigned> ListFromEnv(const char* name, std::vector<unsigned> fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    std::vector<unsigned> values;
    for (const auto& part : QString(text).split(',')) values.push_back(part.toUInt());
    return values;
}
std::vector<unsigned> FramesList() { return ListFromEnv("SWEEP_FRAMES", {128, 256, 512, 1024}); }
std::vector<unsigned> LatencyList() { return ListFromEnv("SWEEP_LATENCY_MS", {10, 20, 40, 80}); }

void Sweep(int runs, bool load) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    if (load) {
        for (int i = 0; i < 2; ++i) {
            busy.emplace_back([&] {
                volatile unsigned x = 0;
                while (!stop.load(std::memory_order_relaxed)) x = x + 1;
            });
        }
    }
    QTemporaryDir dir;
    std::printf("frames  latency_ms  exact/runs%s\n", load ? "  (two busy threads)" : "");
    for (unsigned frames : FramesList()) {
        for (unsigned latency : LatencyList()) {
            int exact = 0;
            for (int i = 0; i < runs; ++i) {
                exact += PlaysExactly({.output_name = {}, .buffer_frames = frames, .latency_ms = latency},
                                      dir.filePath("sweep.wav"))
                             ? 1
                             : 0;
            }
            std::printf("%6u  %10u  %d/%d\n", frames, latency, exact, runs);
            std::fflush(stdout);
        }
    }
    stop = true;
    for (auto& thread : busy) thread.join();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "timing";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : (mode == "timing" ? 50 : 3);
    const bool load = argc > 3 && std::strcmp(argv[3], "--load") == 0;
    PrivateSoundServer server; // the loss figures start one each
    if (mode != "loss" && !server.Start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    if (mode == "timing") Timing(runs);
    if (mode == "loss") Loss(runs);
    if (mode == "sweep") Sweep(runs, load);
    return 0;
}
