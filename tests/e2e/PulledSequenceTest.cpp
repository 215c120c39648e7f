// A DTMF sequence played by the session on the real sound engine, pulled by a sound thread in blocks of
// random sizes (1 to 4096 frames) while the window's thread is held up at random moments: from its first
// sounding frame on it is, sample for sample, what pelmora-render writes for the same keys, length and
// spacing. The tool's path is the first argument; PELMORA_SEED repeats a run's random choices.
#include "audio/AudioTypes.h"
#include "audio/device/SoundStream.h"
#include "audio/engine/SoundEngine.h"
#include "session/ToneSession.h"
#include "tests/e2e/device/DeviceTestSupport.h"
#include "tests/support/SessionFakes.h"
#include "timer/TimerService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::string gRender;

constexpr const char* kKeys = "123A*#";
constexpr int kLengthMs = 70;
constexpr int kSpacingMs = 50;

EdgeNs steadyNowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// A sound stream of the test's own: ready at once, its sound thread pulls blocks of random sizes from the
// engine at the pace of the sample rate and keeps every frame it pulled.
class RandomBlockStream final : public SoundStream {
public:
    RandomBlockStream(SoundEngine& engine, unsigned seed) : SoundStream(engine), seed_(seed) {
        pulled_.reserve(static_cast<std::size_t>(60 * kSampleRate * kChannels)); // no allocation while pulling
    }
    ~RandomBlockStream() override { stop(); }

    void open() override {
        if (ready_) return;
        ready_ = true;
        thread_ = std::thread([this] { pull(); });
        QMetaObject::invokeMethod(
            &context_, [this] { if (listener_) listener_->streamReady(); }, Qt::QueuedConnection);
    }
    bool ready() const override { return ready_; }
    void setOutputName(const std::string&) override {}
    std::string outputName() const override { return {}; }

    std::int64_t framesPulled() const { return frames_.load(); }
    // Ends the sound thread: every frame it pulled, interleaved.
    std::vector<AudioSample> stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return pulled_;
    }

private:
    void pull() {
        std::mt19937 random(seed_);
        std::uniform_int_distribution<int> blockFrames(1, 4096);
        const auto start = std::chrono::steady_clock::now();
        std::int64_t frames = 0;
        while (!stop_) {
            const int n = blockFrames(random);
            const std::size_t at = pulled_.size();
            pulled_.resize(at + static_cast<std::size_t>(n * kChannels));
            engine_.render(pulled_.data() + at, n, steadyNowNs());
            frames += n;
            frames_ = frames;
            std::this_thread::sleep_until(start + std::chrono::nanoseconds(frames * 1'000'000'000 / kSampleRate));
        }
    }

    QObject context_; // the listener hears of the stream on the window's thread
    unsigned seed_;
    bool ready_ = false;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> frames_{0};
    std::vector<AudioSample> pulled_; // the sound thread's until it is joined
};

std::vector<AudioSample> readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<AudioSample> samples(static_cast<std::size_t>(info.frames * info.channels));
    if (info.samplerate != kSampleRate || info.channels != kChannels) samples.clear();
    samples.resize(static_cast<std::size_t>(sf_readf_short(file, samples.data(), info.frames) * kChannels));
    sf_close(file);
    return samples;
}

// The frames from the first one that is not silent on both channels on.
std::vector<AudioSample> fromFirstSound(const std::vector<AudioSample>& samples) {
    std::size_t at = 0;
    while (at + 1 < samples.size() && samples[at] == 0 && samples[at + 1] == 0) at += kChannels;
    return {samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end()};
}

// What pelmora-render writes for the sequence.
std::vector<AudioSample> renderedByTheTool(int softEdgeMs) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("sequence.wav").toStdString();
    std::vector<std::string> command = {gRender, "-o", path, "--dtmf", kKeys, "--length", std::to_string(kLengthMs),
                                        "--spacing", std::to_string(kSpacingMs)};
    if (softEdgeMs > 0) command.insert(command.end(), {"--soft-edges", std::to_string(softEdgeMs)});
    if (runProgram(command) != 0) return {};
    return readWav(path);
}

// Plays the sequence once through the session, the window's thread held up at random moments; every frame the
// sound thread pulled, until a while after the sequence was over.
std::vector<AudioSample> pulledSequence(int softEdgeMs, unsigned seed, RecordingMessages& messages, QString& recorded) {
    SoundEngine engine;
    RandomBlockStream stream(engine, seed);
    ToneSession session(SessionServices{stream, defaultTimerService(), messages});
    session.setToneLength(kLengthMs);
    session.setSpacing(kSpacingMs);
    session.setSoftEdges(softEdgeMs);
    session.setPresetsShown(false);
    session.setRecordedKeys(QString::fromLatin1(kKeys));

    std::mt19937 random(seed + 1);
    std::uniform_int_distribution<int> stallMs(3, 100), coin(0, 2);
    serveEventsFor(std::chrono::milliseconds(stallMs(random))); // the stream is ready; the sequence starts anywhere in a block
    session.playSequence();
    if (!session.busy() && !session.onAir()) return {};
    QElapsedTimer clock;
    clock.start();
    while ((session.onAir() || session.busy()) && clock.elapsed() < 30'000) {
        QCoreApplication::processEvents(); // one turn of the event loop
        std::this_thread::sleep_for(coin(random) == 0 ? 1ms : std::chrono::milliseconds(stallMs(random)));
    }
    if (session.onAir() || session.busy()) return {};
    // Silence after the end, pulled as the rest.
    const std::int64_t over = stream.framesPulled();
    while (stream.framesPulled() < over + kSampleRate / 5) std::this_thread::sleep_for(5ms);
    recorded = session.recordedKeys();
    return stream.stop();
}

class PulledSequence : public testing::TestWithParam<int> {};

TEST_P(PulledSequence, EqualsTheRenderedFileSampleForSample) {
    const int softEdgeMs = GetParam();
    const std::vector<AudioSample> file = fromFirstSound(renderedByTheTool(softEdgeMs));
    ASSERT_GT(file.size(), static_cast<std::size_t>(kChannels * framesOfMs(kLengthMs))) << "pelmora-render wrote no sequence";
    const unsigned firstSeed = qEnvironmentVariableIsSet("PELMORA_SEED")
                                   ? static_cast<unsigned>(qEnvironmentVariableIntValue("PELMORA_SEED"))
                                   : std::random_device{}();
    for (unsigned seed = firstSeed; seed < firstSeed + 3; ++seed) {
        SCOPED_TRACE("PELMORA_SEED=" + std::to_string(seed));
        RecordingMessages messages;
        QString recorded;
        const std::vector<AudioSample> pulled = fromFirstSound(pulledSequence(softEdgeMs, seed, messages, recorded));
        ASSERT_GE(pulled.size(), file.size()) << "the sequence did not play out";
        EXPECT_EQ(firstMismatch(pulled, 0, file), -1) << "the pulled sound differs from the file";
        const auto after = std::find_if(pulled.begin() + static_cast<std::ptrdiff_t>(file.size()), pulled.end(),
                                        [](AudioSample s) { return s != 0; });
        EXPECT_TRUE(after == pulled.end()) << "sound after the sequence, at frame "
                                           << (after - pulled.begin()) / kChannels;
        EXPECT_EQ(recorded, QString::fromLatin1(kKeys));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join("; ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SoftEdges, PulledSequence, testing::Values(0, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Off") : std::to_string(info.param) + "ms";
                         });

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PELMORA_RENDER\n", argv[0]);
        return 2;
    }
    gRender = argv[1];
    return RUN_ALL_TESTS();
}
