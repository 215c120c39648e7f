// Figures of the real sound device on a private PulseAudio null sink (the bench starts its own):
//   pelmora_device_bench timing [runs]          open() to its first frame handed over, close() to Close handled
//   pelmora_device_bench loss [runs]            server killed mid-play to the client's Error
//   pelmora_device_bench sweep [runs] [--load]  bit-exact 2 s plays per buffer size and latency,
//                                               --load with two busy threads competing for the CPU;
//                                               SWEEP_FRAMES=256,512 SWEEP_LATENCY_MS=20,40 choose the grid
#include "DeviceTestSupport.h"
#include "audio/device/RtAudioOutput.h"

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

// The floating-point duration keeps fractions, so 1500 µs become 1.5.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void printSpread(const char* what, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    // The figures are picked by index from the sorted values, without interpolation: 50 values
    // give values[25] as the median and values[45] as p90. With a single value all four are the
    // same.
    std::printf("%-34s median %7.2f ms   min %7.2f   p90 %7.2f   max %7.2f   (n=%zu)\n", what,
                values[values.size() / 2], values.front(), values[values.size() * 9 / 10], values.back(),
                values.size());
}

void timing(int runs) {
    std::vector<double> openCall, toCallback, toOpenNote, toClose;
    // One device serves all runs, so each run must see its close handled before the next open and
    // before its client goes out of scope.
    RtAudioOutput device;
    for (int i = 0; i < runs; ++i) {
        RecordingClient client;
        // There is no onDone handler here, so the two chunks are not refilled and "done" stops at
        // 2.
        ChunkPlayer player(device, 2);
        Clock::time_point openNoted, closeNoted;
        client.onOpen = [&] { openNoted = Clock::now(); player.start(); };
        client.onClose = [&] { closeNoted = Clock::now(); };
        const auto t0 = Clock::now();
        if (device.open(PcmFormat{}, &client) != kDeviceOk) {
            std::printf("open failed\n");
            return;
        }
        openCall.push_back(ms(Clock::now() - t0));
        // The device is shared between runs, so its start time may still be the previous run's.
        // Comparing with t0 waits for this run's.
        waitUntil([&] { return client.count("open") == 1 && device.playbackStartTime() > t0; });
        toCallback.push_back(ms(device.playbackStartTime() - t0));
        toOpenNote.push_back(ms(openNoted - t0));
        serveEventsFor(50ms);
        device.reset();
        // Both chunks are back before the clock for close() starts, so their return is not part of
        // that figure.
        waitUntil([&] { return client.count("done") == 2; });
        const auto t1 = Clock::now();
        device.close();
        waitUntil([&] { return client.count("close") == 1; });
        toClose.push_back(ms(closeNoted - t1));
    }
    printSpread("open() call", openCall);
    printSpread("open() to Open handled", toOpenNote);
    printSpread("open() to first frame handed over", toCallback);
    printSpread("close() to Close handled", toClose);
}

void loss(int runs) {
    std::vector<double> notice;
    for (int i = 0; i < runs; ++i) {
        // The server is killed in each run, so each needs a new one. Declared before the device,
        // it is also destroyed after it.
        PrivateSoundServer server;
        if (!server.start()) {
            std::printf("could not start a private server\n");
            return;
        }
        RtAudioOutput device;
        RecordingClient client;
        // 1000 chunks are far more than are played before the kill, so the sound does not run out
        // by itself.
        ChunkPlayer player(device, 1000);
        client.onOpen = [&] { player.start(); };
        client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
        Clock::time_point errorNoted;
        // Refilling is switched off at the error, before the reset below hands back chunks that
        // onDone would otherwise fill again.
        client.onError = [&] { errorNoted = Clock::now(); player.requeue = false; };
        if (device.open(PcmFormat{}, &client) != kDeviceOk) return;
        // One finished chunk shows that sound is flowing, so the kill strikes during playback and
        // not during opening.
        waitUntil([&] { return client.count("done") >= 1; });
        const auto t0 = Clock::now();
        server.kill();
        if (!waitUntil([&] { return client.count("error") == 1; }, 10s)) {
            std::printf("no Error within 10 s\n");
            // The run is left out of the figures, and its device, client and server are cleaned up
            // as the scope ends.
            continue;
        }
        notice.push_back(ms(errorNoted - t0));
        device.reset();
        device.close();
        waitUntil([&] { return client.count("close") == 1; });
    }
    printSpread("server killed to Error handled", notice);
}

// One 2 s play of the pattern, captured; true when the capture holds it bit-exact.
bool playsExactly(const RtAudioOutputConfig& config, const QString& path) {
    // The capture starts before the device opens, so the first frame played cannot be missed.
    MonitorCapture capture(path);
    if (!capture.start()) return false;
    RtAudioOutput device(config);
    RecordingClient client;
    ChunkPlayer player(device, 8);
    client.onOpen = [&] { player.start(); };
    client.onDone = [&](ChunkHeader* header) { player.fillAndWrite(header); };
    if (device.open(PcmFormat{}, &client) != kDeviceOk) return false;
    waitUntil([&] { return client.count("done") == 8; });
    device.reset();
    device.close();
    waitUntil([&] { return client.count("close") == 1; });
    const qint64 captured = capture.bytes();
    // The end of the sound may still be on its way to the capture after the close. 88200 more
    // bytes are half a second of 16-bit stereo at 44.1 kHz.
    waitUntil([&] { return capture.bytes() >= captured + 88200; });
    capture.stop();
    const auto samples = capture.samples();
    const auto written = pattern(0, 8 * ChunkPlayer::kChunkFrames);
    // The capture begins with silence of unknown length, so the comparison starts at the first
    // nonzero sample. This relies on the pattern not beginning with a zero.
    std::size_t start = 0;
    while (start < samples.size() && samples[start] == 0) ++start;
    // The result is -1 for a full match, otherwise a sample index, which is halved below to give
    // the stereo frame.
    const long mismatch = firstMismatch(samples, start, written);
    if (mismatch >= 0) {
        std::size_t silentFrames = 0;
        // A second comparison without the silent gaps tells a late delivery, where silence was
        // inserted between intact samples, from samples that were themselves changed.
        const bool exactAroundGaps = firstMismatch(soundWithoutGaps(samples, written.size(), silentFrames), 0,
                                                     written) == -1;
        std::printf("    differs at frame %ld: %zu frames of silence inserted in all; %s\n", mismatch / 2,
                    silentFrames, exactAroundGaps ? "exact around them" : "NOT exact even around them");
    }
    return mismatch == -1;
}

std::vector<unsigned> listFromEnv(const char* name, std::vector<unsigned> fallback) {
    const char* text = std::getenv(name);
    // The fallback applies only when the variable is unset. A variable that is set but empty gives
    // a list holding one 0.
    if (text == nullptr) return fallback;
    std::vector<unsigned> values;
    // A part that is not a number becomes 0: "256,x" gives 256 and 0.
    for (const auto& part : QString(text).split(',')) values.push_back(part.toUInt());
    return values;
}
std::vector<unsigned> framesList() { return listFromEnv("SWEEP_FRAMES", {128, 256, 512, 1024}); }
std::vector<unsigned> latencyList() { return listFromEnv("SWEEP_LATENCY_MS", {10, 20, 40, 80}); }

void sweep(int runs, bool load) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    if (load) {
        for (int i = 0; i < 2; ++i) {
            busy.emplace_back([&] {
                // volatile keeps the compiler from removing the counting, so the thread really
                // uses the CPU.
                volatile unsigned x = 0;
                while (!stop.load(std::memory_order_relaxed)) x = x + 1;
            });
        }
    }
    QTemporaryDir dir;
    std::printf("frames  latency_ms  exact/runs%s\n", load ? "  (two busy threads)" : "");
    for (unsigned frames : framesList()) {
        for (unsigned latency : latencyList()) {
            int exact = 0;
            for (int i = 0; i < runs; ++i) {
                exact += playsExactly({.outputName = {}, .bufferFrames = frames, .latencyMs = latency},
                                      dir.filePath("sweep.wav"))
                             ? 1
                             : 0;
            }
            std::printf("%6u  %10u  %d/%d\n", frames, latency, exact, runs);
            // Each row is flushed at once, so progress shows even when the output goes to a pipe
            // or a file.
            std::fflush(stdout);
        }
    }
    // The flag must be set before the joins, as the busy threads loop until they see it.
    stop = true;
    for (auto& thread : busy) thread.join();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "timing";
    // The default is 50 runs for timing and 3 for the slower modes. Text that is not a number
    // reads as 0 and is raised to 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : (mode == "timing" ? 50 : 3);
    const bool load = argc > 3 && std::strcmp(argv[3], "--load") == 0;
    PrivateSoundServer server; // the loss figures start one each
    // Timing and sweep share this server, which must be running before their first open.
    if (mode != "loss" && !server.start()) {
        std::fprintf(stderr, "could not start a private PulseAudio server\n");
        return 1;
    }
    if (mode == "timing") timing(runs);
    if (mode == "loss") loss(runs);
    if (mode == "sweep") sweep(runs, load);
    return 0;
}
