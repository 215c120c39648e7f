// The live view's analysis on synthetic chunks: tones of known frequencies and levels, rendered as the
// engine hands them to the tap (interleaved 16-bit stereo, one 250 ms chunk), read back as peaks.
#include "audio/RenderedSignalTap.h"
#include "audio/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kChunkFrames = 11025; // 250 ms

struct Tone {
    double frequencyHz;
    double levelDb; // dBFS
};

struct ExpectedPeak {
    double frequencyHz;
    double levelDb;
    double frequencyTolerance;
};

// A chunk of the tones' sum on the left channel and, unless it is switched off, on the right, each tone
// starting at a phase of its own (no tone is kind to the analysis by starting at zero).
std::vector<AudioSample> stereoChunk(const std::vector<Tone>& tones, bool rightOn) {
    std::vector<AudioSample> chunk(2 * kChunkFrames);
    for (int n = 0; n < kChunkFrames; ++n) {
        double v = 0.0;
        for (std::size_t i = 0; i < tones.size(); ++i) {
            const double amplitude = 32767.0 * std::pow(10.0, tones[i].levelDb / 20.0);
            v += amplitude * std::sin(2.0 * std::numbers::pi * tones[i].frequencyHz * n / kSampleRate + 0.7 + 1.3 * i);
        }
        chunk[2 * n] = static_cast<AudioSample>(std::lround(v));
        chunk[2 * n + 1] = rightOn ? chunk[2 * n] : AudioSample{0};
    }
    return chunk;
}

std::string describe(std::span<const SpectralPeak> peaks) {
    std::string text;
    for (const SpectralPeak& p : peaks) text += std::to_string(p.frequencyHz) + " Hz " + std::to_string(p.levelDb) + " dB; ";
    return text;
}

} // namespace

TEST(SpectrumAnalysis, PeaksOfKnownTones) {
    const struct {
        const char* name;
        std::vector<Tone> tones;
        bool rightOn;
        std::vector<ExpectedPeak> peaks;
    } cases[] = {
        {"1000 Hz with CTCSS 88.5 Hz", {{1000.0, -6.0}, {88.5, -20.0}}, true, {{88.5, -20.0, 0.1}, {1000.0, -6.0, 0.2}}},
        {"DTMF 1 with twist", {{697.0, -9.0}, {1209.0, -7.0}}, true, {{697.0, -9.0, 0.2}, {1209.0, -7.0, 0.2}}},
        {"88.5 Hz beside its 67 Hz neighbour", {{67.0, -20.0}, {88.5, -20.0}}, true, {{67.0, -20.0, 0.1}, {88.5, -20.0, 0.1}}},
        {"full-scale sine", {{1000.0, 0.0}}, true, {{1000.0, 0.0, 0.2}}},
        {"burst between bins, near the floor", {{1750.0, -50.0}}, true, {{1750.0, -50.0, 0.2}}},
        // The view shows the mix of both channels: one switched off halves it.
        {"right channel off", {{1000.0, -6.0}}, false, {{1000.0, -12.02, 0.2}}},
        {"silence", {}, true, {}},
    };
    SpectrumAnalysis analysis(kSampleRate);
    RenderedSignalTap tap;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AudioSample> chunk = stereoChunk(c.tones, c.rightOn);
        tap.take(chunk.data(), static_cast<std::uint32_t>(chunk.size() * sizeof(AudioSample)));
        ASSERT_EQ(tap.samples().size(), static_cast<std::size_t>(kChunkFrames));
        analysis.analyse(tap.samples());
        const std::span<const SpectralPeak> found = analysis.peaks();
        ASSERT_EQ(found.size(), c.peaks.size()) << describe(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].frequencyHz, c.peaks[i].frequencyHz, c.peaks[i].frequencyTolerance) << describe(found);
            EXPECT_NEAR(found[i].levelDb, c.peaks[i].levelDb, 0.5) << describe(found);
        }
    }
}

TEST(SpectrumAnalysis, TapKeepsTheLastBlockAndCountsThem) {
    RenderedSignalTap tap;
    EXPECT_TRUE(tap.samples().empty());
    EXPECT_EQ(tap.sampleRate(), kSampleRate);
    const std::vector<AudioSample> loud = stereoChunk({{440.0, 0.0}}, true);
    const std::vector<AudioSample> quiet(2 * 100, AudioSample{0});
    tap.take(loud.data(), static_cast<std::uint32_t>(loud.size() * sizeof(AudioSample)));
    EXPECT_EQ(tap.blockCount(), 1u);
    EXPECT_FLOAT_EQ(tap.samples()[1], (loud[2] + loud[3]) / 65536.0f);
    // A shorter block replaces the longer one whole.
    tap.take(quiet.data(), static_cast<std::uint32_t>(quiet.size() * sizeof(AudioSample)));
    EXPECT_EQ(tap.blockCount(), 2u);
    ASSERT_EQ(tap.samples().size(), 100u);
    EXPECT_EQ(tap.samples()[1], 0.0f);
}

TEST(SpectrumAnalysis, RefusesAnImpossibleRateOrSize) {
    EXPECT_THROW(SpectrumAnalysis(0), std::invalid_argument);
    EXPECT_THROW(SpectrumAnalysis(kSampleRate, 2), std::invalid_argument);
    // An empty block is silence, not a fault.
    SpectrumAnalysis analysis(kSampleRate, 64);
    analysis.analyse({});
    EXPECT_TRUE(analysis.peaks().empty());
    EXPECT_EQ(analysis.magnitudesDb()[10], SpectrumAnalysis::kSilenceDb);
}
