// The DCS bit stream through the signal generator, as the output engine and the render tool drive it: read
// back by the tests' own receiver for several codes, both polarities and clock corrections; its spectrum, its
// peak against a sine's at the same level, the channels, the bit phase across chunks and the restart.
#include "audio/SignalGenerator.h"
#include "audio/SineTables.h"
#include "tests/support/DcsDecoder.h"
#include "tests/support/Spectrum.h"
#include "tones/DcsCodes.h"
#include "tones/LevelToAmplitude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
struct Rendered {
    std::vector<double> left, right;
};

// One playback of `frames` frames, chunk by chunk, as the engine renders it.
class DcsGenerator : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(generator_.allocate().tables); }

    void start(int code, bool inverted, int levelDb, int correctionPerMille, bool leftOn = true, bool rightOn = true) {
        const double amplitude = static_cast<double>(levelToAmplitude(levelDb));
        generator_.leftAmplitude = leftOn ? amplitude : 0.0;
        generator_.rightAmplitude = rightOn ? amplitude : 0.0;
        generator_.leftTableValid = generator_.rightTableValid = false;
        generator_.correctionFactor = 1.0L + static_cast<long double>(correctionPerMille) / 1000.0L;
        generator_.dcsCodeword = dcsCodeword(code, inverted);
        generator_.resetPhases();
        chunkFrames_ = static_cast<int>(generator_.prepareOutput(0) / kBytesPerFrame);
    }

    Rendered render(int frames, int chunkFrames = 0) {
        Rendered out;
        std::vector<AudioSample> chunk(static_cast<std::size_t>(chunkFrames_ * kChannels));
        for (int done = 0; done < frames;) {
            const int now = std::min(frames - done, chunkFrames > 0 ? chunkFrames : chunkFrames_);
            generator_.renderChunk(chunk.data(), static_cast<std::uint32_t>(now * kBytesPerFrame));
            for (int i = 0; i < now; ++i) {
                out.left.push_back(chunk[static_cast<std::size_t>(2 * i)]);
                out.right.push_back(chunk[static_cast<std::size_t>(2 * i + 1)]);
            }
            done += now;
        }
        return out;
    }

    SignalGenerator generator_;
    int chunkFrames_ = 0;
};

// The highest a sine at that level reaches: its table's peak.
double sinePeak(int levelDb) {
    SineTable table;
    buildSineTable(&table, levelToAmplitude(levelDb));
    return *std::max_element(table.begin(), table.end());
}

struct Played {
    int code;
    bool inverted;
};
const Played kPlayed[] = {{23, false}, {23, true}, {754, false}, {754, true}, {365, false}, {131, true}, {47, false}};
} // namespace

TEST_F(DcsGenerator, ReceiverReadsTheCodeFromBitZero) {
    for (const Played& p : kPlayed) {
        for (int correction : {-5, 0, 5}) {
            start(p.code, p.inverted, 6, correction);
            const Rendered out = render(kSampleRate); // 1 s: four chunks, each continuing the bits
            const std::vector<DcsReading> readings = decodeDcs(out.left, kSampleRate, 1.0 + correction / 1000.0);
            const std::string name = dcsCodeText(p.code, p.inverted).toStdString() + " at " +
                                     std::to_string(correction) + " per mille";
            // The code played, its stream beginning at bit 0; its partner of the other polarity, from elsewhere.
            EXPECT_NE(std::find(readings.begin(), readings.end(), DcsReading{p.code, p.inverted, 0}), readings.end())
                << name;
            EXPECT_EQ(readings.size(), 2u) << name;
            for (const DcsReading& r : readings) EXPECT_TRUE(r.code == p.code || r.inverted != p.inverted) << name;
            EXPECT_EQ(out.left, out.right) << name;
        }
    }
}

// A receiver told the wrong bit rate does not read the code: the correction really moves the bit clock.
TEST_F(DcsGenerator, BitRateFollowsTheCorrection) {
    start(23, false, 6, 50);
    const Rendered out = render(3 * kSampleRate);
    EXPECT_TRUE(decodeDcs(out.left, kSampleRate, 1.0).empty());
    EXPECT_FALSE(decodeDcs(out.left, kSampleRate, 1.05).empty());
}

// Nothing above 300 Hz within 40 dB of the spectrum's peak, for each code and correction.
TEST_F(DcsGenerator, SpectrumStaysBelow300Hz) {
    double worstDb = -1000.0;
    for (const Played& p : kPlayed) {
        for (int correction : {-50, 0, 5, 50}) {
            start(p.code, p.inverted, 0, correction);
            const std::vector<double> magnitude = magnitudeSpectrum(render(1 << 17).left);
            const double binHz = kSampleRate / (2.0 * static_cast<double>(magnitude.size() - 1));
            const double peak = *std::max_element(magnitude.begin(), magnitude.end());
            double above = 0.0;
            for (std::size_t k = static_cast<std::size_t>(std::ceil(300.0 / binHz)); k < magnitude.size(); ++k)
                above = std::max(above, magnitude[k]);
            const double db = 20.0 * std::log10(above / peak);
            EXPECT_LT(db, -40.0) << dcsCodeText(p.code, p.inverted).toStdString() << " at " << correction;
            worstDb = std::max(worstDb, db);
        }
    }
    std::printf("DCS spectrum: the strongest line above 300 Hz is %.1f dB below the peak\n", -worstDb);
}

// The wave's peak is a sine's at the same level, never more; a channel switched off is silent.
TEST_F(DcsGenerator, PeakIsASinesAtTheSameLevel) {
    for (int level : {0, 6, 26}) {
        start(754, true, level, 0, true, false);
        const Rendered out = render(kSampleRate / 2);
        const auto [low, high] = std::minmax_element(out.left.begin(), out.left.end());
        EXPECT_EQ(*high, sinePeak(level)) << level;
        EXPECT_EQ(-*low, sinePeak(level)) << level;
        EXPECT_TRUE(std::all_of(out.right.begin(), out.right.end(), [](double v) { return v == 0.0; })) << level;
    }
}

// Chunks of any size continue the stream exactly; each playback begins it again, from silence.
TEST_F(DcsGenerator, ChunksContinueAndPlaybacksRestart) {
    start(365, false, 6, 3);
    const Rendered whole = render(20000);
    const Rendered tail = render(5000);
    start(365, false, 6, 3);
    const Rendered pieces = render(20000, 777);
    EXPECT_EQ(pieces.left, whole.left);
    start(365, false, 6, 3);
    EXPECT_EQ(render(20000).left, whole.left);
    EXPECT_NE(tail.left, std::vector<double>(whole.left.begin(), whole.left.begin() + 5000));
    EXPECT_LE(std::abs(whole.left.front()), 1.0); // the first sample: silence, the step into bit 0 begins
}

// A tone after a DCS code is a tone again.
TEST_F(DcsGenerator, ToneAfterDcsIsASine) {
    start(23, false, 0, 0);
    render(1000);
    generator_.dcsCodeword.reset();
    generator_.frequency = 1000.0;
    generator_.resetPhases();
    generator_.prepareOutput(0);
    std::vector<AudioSample> chunk(2 * 100);
    generator_.renderChunk(chunk.data(), 100 * kBytesPerFrame);
    // 1000 Hz from phase 0: near its crest after 10 frames (82 degrees), in its trough after 33 (269 degrees).
    EXPECT_EQ(chunk[0], 0);
    EXPECT_GT(chunk[2 * 10], 32000);
    EXPECT_LT(chunk[2 * 33], -32000);
}
