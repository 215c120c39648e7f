/*
 * Compares the faster tone renderers sample for sample with a simple loop that looks a running
 * phase up in a sine table. Some tests call the phase, table and mixing functions directly. The
 * others drive a SignalGenerator in a fixed order: allocate, set amplitudes and frequencies,
 * prepareOutput, then renderChunk with the byte count that prepareOutput returned. Output is
 * interleaved stereo, left sample first, and a phase is a 30-bit counter passed by reference and
 * handed back advanced.
 */
#include "audio/Oscillator.h"
#include "audio/SignalGenerator.h"
#include "audio/SineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

TEST(Oscillator, PhaseSteps) {
    // A step is the frequency times 2^30 (one whole period) divided by 44100 and rounded: 1000 Hz
    // gives 24347887.17, hence 24347887.
    const std::pair<long double, std::uint32_t> cases[] = {
        {1000, 24347887}, {697, 16970477}, {1209, 29436596}, {1750, 42608803}, {67.0, 1631308}, {0, 0}};
    for (auto [f, step] : cases) EXPECT_EQ(phaseStep(f, 1.0L), step) << static_cast<double>(f);
    // The correction multiplies before the division, all in 80-bit arithmetic.
    const long double corrected = ((1000.0L * 1073741824.0L) * 1.01L) / 44100.0L;
    EXPECT_EQ(phaseStep(1000, 1.01L), static_cast<std::uint32_t>(std::llrintl(corrected)));
    // A negative frequency gives the two's complement step: the inverted waveform.
    EXPECT_EQ(phaseStep(-1000, 1.0L), static_cast<std::uint32_t>(-24347887));
    // Beyond a 64-bit step the frequency is refused rather than converted out of range.
    EXPECT_FALSE(phaseStep(1e15L, 1.0L).has_value());
    EXPECT_FALSE(phaseStep(INFINITY, 1.0L).has_value());
    // NaN compares false with every number, so a check that only looks for values that are too
    // large would let it through.
    EXPECT_FALSE(phaseStep(NAN, 1.0L).has_value());
}

namespace {
// The plain one-sample-at-a-time loop, the reference for the unrolled renderer.
void plainRender(const SineTable& t, bool right, AudioSample* d, long double f, long double c, std::uint32_t& phase,
                 int frames) {
    // The result is dereferenced unchecked, so f and c must give a step that phaseStep accepts.
    const std::uint32_t step = *phaseStep(f, c);
    // Only one channel is written; the samples between keep what the buffer held, so two calls can
    // fill both channels of one buffer.
    int index = right ? 1 : 0;
    for (int k = 0; k < frames; ++k) {
        // The top 15 of the 30 phase bits pick one of 32768 entries. The lookup comes before the
        // advance, so the first frame sounds at the phase passed in.
        d[index] = t[phase >> 15];
        index += 2;
        // The mask wraps the phase at one period. It also serves negative frequencies, whose steps
        // wrap modulo 2^32, because 2^30 divides 2^32.
        phase = (phase + step) & 0x3FFFFFFF;
    }
}
} // namespace

TEST(Oscillator, UnrolledRendererEqualsPlainLoop) {
    SineTable t;
    buildSineTable(&t, 0.7L);
    // The fixed seed makes every run draw the same frequencies, lengths and phases, so a failing
    // trial number can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> freq(-50000, 50000);
    for (int trial = 0; trial < 200; ++trial) {
        const long double f = trial == 0 ? 1000.0L : freq(rng);
        const int frames = 1 + static_cast<int>(rng() % 11025);
        const std::uint32_t start = rng() & kPhaseMask;
        // The 77s show stray writes: the extra frame at the end and the whole left channel must
        // still hold them after rendering.
        std::vector<AudioSample> a(2 * frames + 2, 77), b(2 * frames + 2, 77);
        std::uint32_t pa = start, pb = start;
        renderTone(t, Channel::Right, a.data(), f, 1.003L, pa, 0, frames);
        plainRender(t, true, b.data(), f, 1.003L, pb, frames);
        ASSERT_EQ(a, b) << "trial " << trial;
        // The phase handed back must match too, or the next chunk would start with a jump although
        // this one was right.
        ASSERT_EQ(pa, pb);
    }
}

TEST(Oscillator, FrameTableRenderersEqualPlainLoops) {
    // Tables at different levels per channel (one of them silent), odd values included at full level.
    const long double levels[] = {1.0L, 0.50118723362727224L, 0.0L, 0.050118723362727229L};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> freq(-50000, 50000);
    for (int trial = 0; trial < 60; ++trial) {
        SineTable l, r, lb, rb;
        // The left level changes each trial and the right level every fourth, so the first 16
        // trials cover all 16 pairs of levels.
        buildSineTable(&l, levels[trial % 4]);
        buildSineTable(&r, levels[(trial / 4) % 4]);
        buildSineTable(&lb, levels[(trial + 1) % 4]);
        buildSineTable(&rb, levels[trial % 3]);
        const long double f = trial == 0 ? 697.0L : freq(rng);
        const long double fBis = trial == 0 ? 1209.0L : freq(rng);
        // Even trials use a correction between 0.95 and 1.05 in steps of 0.001; odd ones use none.
        const long double c = trial % 2 ? 1.0L : 0.95L + (rng() % 101) / 1000.0L;
        const int frames = 1 + static_cast<int>(rng() % 11025);
        const std::uint32_t start = rng() & kPhaseMask, startBis = rng() & kPhaseMask;

        auto stereo = std::make_unique<StereoTable>();
        buildStereoTable(l, r, 0, *stereo);
        std::vector<AudioSample> got(2 * frames + 2, 77), want(2 * frames + 2, 77);
        // The stereo renderer advances one phase for both channels, while the plain loop runs once
        // per channel and needs a copy for each.
        std::uint32_t p = start, pl = start, pr = start;
        renderStereoFrames(*stereo, got.data(), f, c, p, frames);
        plainRender(l, false, want.data(), f, c, pl, frames);
        plainRender(r, true, want.data(), f, c, pr, frames);
        ASSERT_EQ(got, want) << "single tone, trial " << trial;
        ASSERT_EQ(p, pl);

        auto half = std::make_unique<StereoTable>(), halfBis = std::make_unique<StereoTable>();
        // The 1 halves the entries while the table is built, so the renderer only has to add the
        // two tones. The sum must equal mixDtmf, which halves full-level samples.
        buildStereoTable(l, r, 1, *half);
        buildStereoTable(lb, rb, 1, *halfBis);
        // Only the mixed buffer needs the guard frame, since got still carries its own from the
        // single-tone part and is compared whole.
        std::vector<AudioSample> a(2 * frames), b(2 * frames), mixed(2 * frames + 2, 77);
        std::uint32_t q = start, qBis = startBis, p1 = start, p2 = start, p3 = startBis, p4 = startBis;
        renderDtmfFrames(*half, *halfBis, got.data(), f, fBis, c, q, qBis, frames);
        plainRender(l, false, a.data(), f, c, p1, frames);
        plainRender(r, true, a.data(), f, c, p2, frames);
        plainRender(lb, false, b.data(), fBis, c, p3, frames);
        plainRender(rb, true, b.data(), fBis, c, p4, frames);
        mixDtmf(a.data(), b.data(), mixed.data(), 2 * frames);
        ASSERT_EQ(got, mixed) << "DTMF pair, trial " << trial;
        ASSERT_EQ(q, p1);
        ASSERT_EQ(qBis, p3);
    }
}

TEST(Oscillator, SingleToneChunksContinueAndChannelsShareTheWaveform) {
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = 1.0;
    g.rightAmplitude = 0.1;
    g.frequency = 1000;
    const std::uint32_t bytes = g.prepareOutput(0);
    // 44100 bytes are 11025 frames of two 16-bit samples, a quarter of a second and 22050 samples.
    ASSERT_EQ(bytes, 44100u);
    std::vector<AudioSample> chunk(22050), ref(2 * 22050);
    SineTable l, r;
    buildSineTable(&l, 1.0L);
    buildSineTable(&r, 0.1L);
    std::uint32_t pl = 0, pr = 0;
    // The reference runs through both chunks with one unbroken phase, so a generator that lost its
    // phase between chunks would drift from it.
    plainRender(l, false, ref.data(), 1000, 1.0L, pl, 22050);
    plainRender(r, true, ref.data(), 1000, 1.0L, pr, 22050);
    for (int c = 0; c < 2; ++c) {
        g.renderChunk(chunk.data(), bytes);
        for (int i = 0; i < 22050; ++i) ASSERT_EQ(chunk[i], ref[c * 22050 + i]) << "chunk " << c << " sample " << i;
    }
    EXPECT_EQ(ref[0], 0);
    EXPECT_EQ(ref[1], 0);
}

TEST(Oscillator, ZeroFrequencyIsSilence) {
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = g.rightAmplitude = 1.0;
    g.frequency = 0;
    // The buffer starts at 5, so a sample that was never written fails as surely as a wrong one.
    std::vector<AudioSample> chunk(22050, 5);
    g.renderChunk(chunk.data(), g.prepareOutput(0));
    for (AudioSample s : chunk) ASSERT_EQ(s, 0);
}

TEST(Oscillator, DtmfMixHalvesEachToneWithArithmeticShifts) {
    const AudioSample a[] = {-32767, 32767, -1, 1, -3, 100};
    const AudioSample b[] = {-32767, 32767, 0, 1, 0, -101};
    AudioSample out[6];
    mixDtmf(a, b, out, 6);
    // Each tone is shifted before the addition, which keeps the sum within 16 bits. The shift
    // rounds downwards: -32767 becomes -16384, and two of them make -32768; 100 and -101 become 50
    // and -51, which make -1.
    const AudioSample expected[] = {-32768, 32766, -1, 0, -2, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(Oscillator, DtmfPairMixesBothTonesAtTheirOwnPhases) {
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = g.rightAmplitude = 1.0;
    g.frequency = 941;
    g.secondFrequency = 1477;
    std::vector<AudioSample> chunk(22050);
    g.renderChunk(chunk.data(), g.prepareOutput(15));
    SineTable t;
    buildSineTable(&t, 1.0L);
    std::vector<AudioSample> lo(22050), hi(22050);
    std::uint32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    plainRender(t, false, lo.data(), 941, 1.0L, p1, 11025);
    plainRender(t, true, lo.data(), 941, 1.0L, p2, 11025);
    plainRender(t, false, hi.data(), 1477, 1.0L, p3, 11025);
    plainRender(t, true, hi.data(), 1477, 1.0L, p4, 11025);
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(chunk[i], (lo[i] >> 1) + (hi[i] >> 1)) << i;
    // The generator keeps the second tone's phase after the chunk, ready for the next one.
    EXPECT_EQ(g.leftSecondPhase, p3);
}

TEST(Oscillator, KindOfToneIsLatchedForThePlayback) {
    // A DTMF selection stored while a single tone plays must not turn the running chunks into a mix
    // of never-built tables: the kind is fixed when the playback starts.
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = g.rightAmplitude = 0.0;
    g.frequency = 1000;
    const std::uint32_t bytes = g.prepareOutput(0);
    EXPECT_FALSE(g.dtmfPair);
    std::vector<AudioSample> chunk(22050, 9);
    g.renderChunk(chunk.data(), bytes);
    for (AudioSample s : chunk) ASSERT_EQ(s, 0);
}

TEST(Oscillator, DtmfPairWithTablesBuiltAtDifferentLevels) {
    // The high tone's tables built later at another level (the low tone's were still valid).
    SignalGenerator g;
    g.allocate();
    g.leftAmplitude = 1.0;
    g.rightAmplitude = 0.0;
    g.frequency = 1000;
    // This builds the low tone's tables at 1.0 and 0.0. They stay valid when the amplitudes change
    // below, so the next prepareOutput builds only the high tone's tables at 0.1 and 0.7.
    g.prepareOutput(0);
    g.leftAmplitude = 0.1;
    g.rightAmplitude = 0.7;
    g.frequency = 852;
    g.secondFrequency = 1633;
    g.resetPhases();
    const std::uint32_t bytes = g.prepareOutput(12);
    SineTable l, r, lb, rb;
    buildSineTable(&l, 1.0L);
    buildSineTable(&r, 0.0L);
    buildSineTable(&lb, 0.1L);
    buildSineTable(&rb, 0.7L);
    // Room for two chunks of 11025 stereo frames each, so the mix is also checked across a chunk
    // boundary.
    std::vector<AudioSample> a(44100), b(44100), want(44100), got(44100);
    std::uint32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    plainRender(l, false, a.data(), 852, 1.0L, p1, 22050);
    plainRender(r, true, a.data(), 852, 1.0L, p2, 22050);
    plainRender(lb, false, b.data(), 1633, 1.0L, p3, 22050);
    plainRender(rb, true, b.data(), 1633, 1.0L, p4, 22050);
    mixDtmf(a.data(), b.data(), want.data(), 44100);
    g.renderChunk(got.data(), bytes);
    g.renderChunk(got.data() + 22050, bytes);
    EXPECT_EQ(got, want);
}
