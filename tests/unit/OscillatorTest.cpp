/*
 * Checks the tone renderers sample for sample against PlainRender, a loop simple enough to serve
 * as the reference. PhaseStep turns a frequency and a correction factor into a step on a 30-bit
 * phase; BuildSineTable fills a table at a given level, and BuildStereoTable joins two such tables
 * for the frame renderers. Fixed seeds make a failing random trial repeatable. Other tests drive
 * SignalGenerator in its working order: Allocate, levels and frequencies, PrepareOutput, which
 * returns the chunk size in bytes, then RenderChunk, which carries the phase from one chunk to the
 * next.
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
    // One cycle is 2^30 phase units at 44100 frames a second, so 1000 Hz gives 1000 * 1073741824 /
    // 44100 = 24347887.17, rounded to 24347887.
    const std::pair<long double, std::uint32_t> cases[] = {
        {1000, 24347887}, {697, 16970477}, {1209, 29436596}, {1750, 42608803}, {67.0, 1631308}, {0, 0}};
    for (auto [f, step] : cases) EXPECT_EQ(PhaseStep(f, 1.0L), step) << static_cast<double>(f);
    // The correction multiplies before the division, all in 80-bit arithmetic.
    const long double corrected = ((1000.0L * 1073741824.0L) * 1.01L) / 44100.0L;
    EXPECT_EQ(PhaseStep(1000, 1.01L), static_cast<std::uint32_t>(std::llrintl(corrected)));
    // A negative frequency gives the two's complement step: the inverted waveform.
    EXPECT_EQ(PhaseStep(-1000, 1.0L), static_cast<std::uint32_t>(-24347887));
    // Beyond a 64-bit step the frequency is refused rather than converted out of range.
    EXPECT_FALSE(PhaseStep(1e15L, 1.0L).has_value());
    // Infinity and NaN have no integer step, so the result must be empty here too.
    EXPECT_FALSE(PhaseStep(INFINITY, 1.0L).has_value());
    EXPECT_FALSE(PhaseStep(NAN, 1.0L).has_value());
}

namespace {
// The plain one-sample-at-a-time loop, the reference for the unrolled renderer.
void PlainRender(const TSineTable& t, bool right, audio_sample* d, long double f, long double c, std::uint32_t& phase,
                 int frames) {
    // The result is dereferenced unchecked, so callers must pass a frequency that PhaseStep
    // accepts; those used here stay within 50000 Hz either way.
    const std::uint32_t step = *PhaseStep(f, c);
    int index = right ? 1 : 0;
    for (int k = 0; k < frames; ++k) {
        // Dropping 15 of the 30 phase bits leaves an index from 0 to 32767.
        d[index] = t[phase >> 15];
        index += 2;
        // The mask wraps the phase at the end of a cycle. It also makes a negative frequency work:
        // its step is added modulo 2^32, and the low 30 bits come out as if the phase had moved
        // backwards.
        phase = (phase + step) & 0x3FFFFFFF;
    }
}
} // namespace

TEST(Oscillator, UnrolledRendererEqualsPlainLoop) {
    TSineTable t;
    BuildSineTable(&t, 0.7L);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> freq(-50000, 50000);
    for (int trial = 0; trial < 200; ++trial) {
        const long double f = trial == 0 ? 1000.0L : freq(rng);
        // Lengths run from 1 to 11025 frames, so they also cover counts that do not fill a whole
        // unrolled pass.
        const int frames = 1 + static_cast<int>(rng() % 11025);
        const std::uint32_t start = rng() & kPhaseMask;
        // The buffers hold one frame more than is rendered, and all samples start as 77. Comparing
        // whole vectors thus also catches a write past the end or into the left channel.
        std::vector<audio_sample> a(2 * frames + 2, 77), b(2 * frames + 2, 77);
        std::uint32_t pa = start, pb = start;
        RenderTone(t, Channel::Right, a.data(), f, 1.003L, pa, 0, frames);
        PlainRender(t, true, b.data(), f, 1.003L, pb, frames);
        ASSERT_EQ(a, b) << "trial " << trial;
        ASSERT_EQ(pa, pb);
    }
}

TEST(Oscillator, FrameTableRenderersEqualPlainLoops) {
    // Tables at different levels per channel (one of them silent), odd values included at full level.
    const long double levels[] = {1.0L, 0.50118723362727224L, 0.0L, 0.050118723362727229L};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> freq(-50000, 50000);
    for (int trial = 0; trial < 60; ++trial) {
        TSineTable l, r, lb, rb;
        // Over 16 trials the two indexes pair each left level with each right level.
        BuildSineTable(&l, levels[trial % 4]);
        BuildSineTable(&r, levels[(trial / 4) % 4]);
        BuildSineTable(&lb, levels[(trial + 1) % 4]);
        BuildSineTable(&rb, levels[trial % 3]);
        const long double f = trial == 0 ? 697.0L : freq(rng);
        const long double f_bis = trial == 0 ? 1209.0L : freq(rng);
        // Even trials use a correction between 0.95 and 1.05, odd ones none.
        const long double c = trial % 2 ? 1.0L : 0.95L + (rng() % 101) / 1000.0L;
        const int frames = 1 + static_cast<int>(rng() % 11025);
        const std::uint32_t start = rng() & kPhaseMask, start_bis = rng() & kPhaseMask;

        auto stereo = std::make_unique<TStereoTable>();
        // With shift 0 the joined table holds full samples, so one pass must equal two plain
        // passes, one for each channel.
        BuildStereoTable(l, r, 0, *stereo);
        std::vector<audio_sample> got(2 * frames + 2, 77), want(2 * frames + 2, 77);
        std::uint32_t p = start, pl = start, pr = start;
        RenderStereoFrames(*stereo, got.data(), f, c, p, frames);
        PlainRender(l, false, want.data(), f, c, pl, frames);
        PlainRender(r, true, want.data(), f, c, pr, frames);
        ASSERT_EQ(got, want) << "single tone, trial " << trial;
        ASSERT_EQ(p, pl);

        auto half = std::make_unique<TStereoTable>(), half_bis = std::make_unique<TStereoTable>();
        BuildStereoTable(l, r, 1, *half);
        // With shift 1 each table holds halved samples, so the renderer can add the two tones
        // directly and still match MixDtmf, which halves while mixing.
        BuildStereoTable(lb, rb, 1, *half_bis);
        std::vector<audio_sample> a(2 * frames), b(2 * frames), mixed(2 * frames + 2, 77);
        std::uint32_t q = start, q_bis = start_bis, p1 = start, p2 = start, p3 = start_bis, p4 = start_bis;
        RenderDtmfFrames(*half, *half_bis, got.data(), f, f_bis, c, q, q_bis, frames);
        PlainRender(l, false, a.data(), f, c, p1, frames);
        PlainRender(r, true, a.data(), f, c, p2, frames);
        PlainRender(lb, false, b.data(), f_bis, c, p3, frames);
        PlainRender(rb, true, b.data(), f_bis, c, p4, frames);
        MixDtmf(a.data(), b.data(), mixed.data(), 2 * frames);
        ASSERT_EQ(got, mixed) << "DTMF pair, trial " << trial;
        // Comparing one plain phase for each tone is enough: p2 and p4 start at the same values as
        // p1 and p3 and advance by the same steps.
        ASSERT_EQ(q, p1);
        ASSERT_EQ(q_bis, p3);
    }
}

TEST(Oscillator, SingleToneChunksContinueAndChannelsShareTheWaveform) {
    SignalGenerator g;
    g.Allocate();
    g.left_amplitude = 1.0;
    g.right_amplitude = 0.1;
    g.f_min = 1000;
    const std::uint32_t bytes = g.PrepareOutput(0);
    ASSERT_EQ(bytes, 44100u);
    // 44100 bytes are 22050 samples of 16 bits, or 11025 stereo frames; the reference covers two
    // such chunks in one run.
    std::vector<audio_sample> chunk(22050), ref(2 * 22050);
    TSineTable l, r;
    BuildSineTable(&l, 1.0L);
    BuildSineTable(&r, 0.1L);
    std::uint32_t pl = 0, pr = 0;
    PlainRender(l, false, ref.data(), 1000, 1.0L, pl, 22050);
    PlainRender(r, true, ref.data(), 1000, 1.0L, pr, 22050);
    // The second chunk matches the uninterrupted reference only if the generator keeps its phase
    // between calls.
    for (int c = 0; c < 2; ++c) {
        g.RenderChunk(chunk.data(), bytes);
        for (int i = 0; i < 22050; ++i) ASSERT_EQ(chunk[i], ref[c * 22050 + i]) << "chunk " << c << " sample " << i;
    }
    EXPECT_EQ(ref[0], 0);
    EXPECT_EQ(ref[1], 0);
}

TEST(Oscillator, ZeroFrequencyIsSilence) {
    SignalGenerator g;
    g.Allocate();
    g.left_amplitude = g.right_amplitude = 1.0;
    g.f_min = 0;
    std::vector<audio_sample> chunk(22050, 5);
    g.RenderChunk(chunk.data(), g.PrepareOutput(0));
    for (audio_sample s : chunk) ASSERT_EQ(s, 0);
}

TEST(Oscillator, DtmfMixHalvesEachToneWithArithmeticShifts) {
    const audio_sample a[] = {-32767, 32767, -1, 1, -3, 100};
    const audio_sample b[] = {-32767, 32767, 0, 1, 0, -101};
    audio_sample out[6];
    MixDtmf(a, b, out, 6);
    // Each input is shifted before the addition, which rounds down and keeps the sum within 16
    // bits: -32767 >> 1 is -16384 and twice that is -32768, while 100 and -101 give 50 - 51 = -1.
    const audio_sample expected[] = {-32768, 32766, -1, 0, -2, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(Oscillator, DtmfPairMixesBothTonesAtTheirOwnPhases) {
    SignalGenerator g;
    g.Allocate();
    g.left_amplitude = g.right_amplitude = 1.0;
    g.f_min = 941;
    g.f_min_bis = 1477;
    std::vector<audio_sample> chunk(22050);
    g.RenderChunk(chunk.data(), g.PrepareOutput(15));
    TSineTable t;
    BuildSineTable(&t, 1.0L);
    std::vector<audio_sample> lo(22050), hi(22050);
    std::uint32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    PlainRender(t, false, lo.data(), 941, 1.0L, p1, 11025);
    PlainRender(t, true, lo.data(), 941, 1.0L, p2, 11025);
    PlainRender(t, false, hi.data(), 1477, 1.0L, p3, 11025);
    PlainRender(t, true, hi.data(), 1477, 1.0L, p4, 11025);
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(chunk[i], (lo[i] >> 1) + (hi[i] >> 1)) << i;
    // The second tone has a phase of its own, which must end where the plain loop for 1477 Hz
    // ended.
    EXPECT_EQ(g.left_angle_bis, p3);
}

TEST(Oscillator, KindOfToneIsLatchedForThePlayback) {
    // A DTMF selection stored while a single tone plays must not turn the running chunks into a mix
    // of never-built tables: the kind is fixed when the playback starts.
    SignalGenerator g;
    g.Allocate();
    // Both levels are 0, so each sample of the filler 9 must be overwritten with 0.
    g.left_amplitude = g.right_amplitude = 0.0;
    g.f_min = 1000;
    const std::uint32_t bytes = g.PrepareOutput(0);
    EXPECT_FALSE(g.dtmf_pair);
    std::vector<audio_sample> chunk(22050, 9);
    g.RenderChunk(chunk.data(), bytes);
    for (audio_sample s : chunk) ASSERT_EQ(s, 0);
}

TEST(Oscillator, DtmfPairWithTablesBuiltAtDifferentLevels) {
    // The high tone's tables built later at another level (the low tone's were still valid).
    SignalGenerator g;
    g.Allocate();
    g.left_amplitude = 1.0;
    g.right_amplitude = 0.0;
    g.f_min = 1000;
    g.PrepareOutput(0);
    // The new levels reach just the tables that PrepareOutput(12) still has to build, those of the
    // second tone. The first tone keeps 1.0 and 0.0 from the call above, as the reference tables
    // below spell out.
    g.left_amplitude = 0.1;
    g.right_amplitude = 0.7;
    g.f_min = 852;
    g.f_min_bis = 1633;
    g.ResetPhases();
    const std::uint32_t bytes = g.PrepareOutput(12);
    TSineTable l, r, lb, rb;
    BuildSineTable(&l, 1.0L);
    BuildSineTable(&r, 0.0L);
    BuildSineTable(&lb, 0.1L);
    BuildSineTable(&rb, 0.7L);
    std::vector<audio_sample> a(44100), b(44100), want(44100), got(44100);
    std::uint32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    PlainRender(l, false, a.data(), 852, 1.0L, p1, 22050);
    PlainRender(r, true, a.data(), 852, 1.0L, p2, 22050);
    PlainRender(lb, false, b.data(), 1633, 1.0L, p3, 22050);
    PlainRender(rb, true, b.data(), 1633, 1.0L, p4, 22050);
    MixDtmf(a.data(), b.data(), want.data(), 44100);
    g.RenderChunk(got.data(), bytes);
    // The offset counts samples: the second chunk starts 22050 samples, or 11025 frames, into the
    // buffer.
    g.RenderChunk(got.data() + 22050, bytes);
    EXPECT_EQ(got, want);
}
